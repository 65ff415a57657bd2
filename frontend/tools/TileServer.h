#pragma once
// A tile server for the tests and the pictures, on 127.0.0.1 at a free port:
// answers GET /{z}/{x}/{y}.png with a PNG of one colour, TileColour(z, x, y),
// that the HTTP cache may keep for a day; labelled, the tile is pale with its
// edges and its address drawn on it. It records every path asked for and the
// User-Agent; while held, it answers nothing until released.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

// Neighbouring tiles differ in red (columns) or green (rows).
inline QColor TileColour(int z, int x, int y) {
    return QColor(30 + 60 * (x % 4), 30 + 60 * (y % 4), (40 * z) % 250);
}

class TileServer : public QObject {
public:
    TileServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        });
    }
    QString UrlTemplate() const {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server_.serverPort());
    }
    QStringList Paths;  // "z/x/y", in the order asked
    bool Labelled = false;
    QByteArray UserAgent;
    void Hold() { held_ = true; }
    void Release() {
        held_ = false;
        for (const auto& [socket, path] : std::exchange(waiting_, {}))
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                Answer(socket, path);
    }

private:
    void Read(QTcpSocket* socket) {
        QByteArray& text = requests_[socket];
        text += socket->readAll();
        if (!text.contains("\r\n\r\n"))
            return;
        const QRegularExpressionMatch agent =
            QRegularExpression(QStringLiteral("(?i)\r\nUser-Agent: ([^\r]*)"))
                .match(QString::fromLatin1(text));
        UserAgent = agent.captured(1).toLatin1();
        const QByteArray path = text.split(' ').value(1).mid(1).replace(".png", "");
        text.clear();
        Paths << QString::fromLatin1(path);
        if (held_)
            waiting_.append({socket, path});
        else
            Answer(socket, path);
    }
    void Answer(QTcpSocket* socket, const QByteArray& path) {
        const QList<QByteArray> zxy = path.split('/');
        QImage tile(256, 256, QImage::Format_RGB32);
        const QColor colour =
            TileColour(zxy.value(0).toInt(), zxy.value(1).toInt(), zxy.value(2).toInt());
        tile.fill(colour);
        if (Labelled) {  // a quarter of the colour on white
            const auto pale = [](int c) { return 255 - (255 - c) / 4; };
            tile.fill(QColor(pale(colour.red()), pale(colour.green()), pale(colour.blue())));
            QPainter painter(&tile);
            painter.setPen(QPen(colour, 2));
            painter.drawRect(tile.rect().adjusted(1, 1, -1, -1));
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
            painter.drawText(tile.rect().adjusted(8, 6, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromLatin1(path));
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=86400\r\n"
            "Connection: close\r\nContent-Length: " +
            QByteArray::number(png.size()) + "\r\n\r\n" + png);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> requests_;
    bool held_ = false;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> waiting_;
};
