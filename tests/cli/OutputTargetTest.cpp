// Where sheetpick-cli writes: devices, FIFOs, standard output by any name,
// symbolic links, files with their mode and owner; temporary files gone after
// a signal; outputs checked before the first line; answers as they go.
#include <sys/sysmacros.h>

#include <cstring>
#include <thread>

#include "CliFixture.h"

namespace {

using namespace cli_test;

const std::string List1M = "\r\n1 : 1 000 000\r\n\r\nN-37\r\n\r\nend\r\n";

TEST_F(CliEndToEnd, DeviceIsWrittenInPlace) {
    const fs::path device = Dir / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device here (needs root): " << std::strerror(errno);
    if (const int probe = ::open(device.c_str(), O_WRONLY | O_CLOEXEC); probe >= 0)
        ::close(probe);
    else
        GTEST_SKIP() << "devices cannot be opened here (a nodev mount?): " << std::strerror(errno);
    for (const char* option : {"--output-file", "--export"}) {
        SCOPED_TRACE(option);
        const Outcome run = Run({"--scale", "1M", option, "null", "55", "37"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        struct stat st;
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, ::makedev(1, 3));
        EXPECT_EQ(Files(), (std::vector<std::string>{"null", "stderr", "stdin", "stdout"}));
    }
}

TEST_F(CliEndToEnd, FifoIsWrittenInPlaceForItsReader) {
    const fs::path fifo = Dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* Option;
        std::string Written, Out;
    } cases[] = {{"--output-file", "N-37\n", ""}, {"--export", List1M, "N-37\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Option);
        // The reader is there before the run: it reads until the writer closes.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::string got;
        std::thread read([&] { ReadUntil(reader, got, [] { return false; }); });
        const Outcome run = Run({"--scale", "1M", c.Option, "fifo", "55", "37"});
        read.join();
        ::close(reader);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(got, c.Written);
        EXPECT_EQ(run.Out, c.Out);
        struct stat st;
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

TEST_F(CliEndToEnd, StandardOutputByAnyNameIsStandardOutput) {
    struct stat before;
    const bool devLink = ::lstat("/dev/stdout", &before) == 0 && S_ISLNK(before.st_mode);
    for (const char* target : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(target);
        Outcome run = Run({"--scale", "1M", "--output-file", target, "55", "37"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "N-37\n");
        run = Run({"--scale", "1M", "--export", target, "55", "37"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "N-37\n" + List1M);
        EXPECT_EQ(Files(), (std::vector<std::string>{"stderr", "stdin", "stdout"}));
    }
    struct stat after;
    if (devLink) {
        EXPECT_TRUE(::lstat("/dev/stdout", &after) == 0 && S_ISLNK(after.st_mode));
    }
}

TEST_F(CliEndToEnd, SymbolicLinksAreFollowedAndKept) {
    fs::create_directory(Dir / "sub");
    WriteFile(Dir / "sub" / "real.txt", "earlier");
    fs::create_symlink("sub/real.txt", Dir / "link.txt");
    fs::create_symlink(Dir / "link.txt", Dir / "link2.txt");  // a link to a link
    fs::create_symlink("sub/new.txt", Dir / "dangling.txt");  // names a file still to make
    for (const char* link : {"link.txt", "link2.txt"}) {
        SCOPED_TRACE(link);
        WriteFile(Dir / "sub" / "real.txt", "earlier");
        const Outcome run = Run({"--scale", "1M", "--output-file", link, "55", "37"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadFile(Dir / "sub" / "real.txt"), "N-37\n");
    }
    const Outcome run = Run({"--scale", "1M", "--export", "dangling.txt", "55", "37"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(Dir / "sub" / "new.txt"), List1M);
    for (const char* link : {"link.txt", "link2.txt", "dangling.txt"})
        EXPECT_TRUE(fs::is_symlink(Dir / link)) << link;
    // The temporary files were made beside the real files, and are gone.
    EXPECT_EQ(Files(), (std::vector<std::string>{"dangling.txt", "link.txt", "link2.txt", "stderr",
                                                 "stdin", "stdout", "sub"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "sub"), fs::directory_iterator()), 2);
}

TEST_F(CliEndToEnd, ReplacedFileKeepsItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {0600, 0640, 0604}) {
        SCOPED_TRACE(mode);
        WriteFile(Dir / "out.txt", "earlier");
        ASSERT_EQ(::chmod((Dir / "out.txt").c_str(), mode), 0);
        if (root) {
            ASSERT_EQ(::chown((Dir / "out.txt").c_str(), 4242, 4343), 0);
        }
        const Outcome run = Run({"--scale", "1M", "--output-file", "out.txt", "55", "37"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadFile(Dir / "out.txt"), "N-37\n");
        struct stat st;
        ASSERT_EQ(::stat((Dir / "out.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(st.st_uid, 4242u);
            EXPECT_EQ(st.st_gid, 4343u);
        }
    }
}

TEST_F(CliEndToEnd, FolderIsNoOutputFile) {
    fs::create_directory(Dir / "sub");
    const Outcome run = Run({"--scale", "1M", "--output-file", "sub", "55", "37"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("--output-file sub: "), std::string::npos) << run.Err;
    EXPECT_TRUE(fs::is_directory(Dir / "sub"));
}

TEST_F(CliEndToEnd, SignalRemovesTheTemporaryFilesAndEndsTheRun) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        WriteFile(Dir / "out.txt", "earlier");
        WriteFile(Dir / "list.txt", "earlier list");
        Child child = Spawn({"--scale", "1M", "--output-file", "out.txt", "--export", "list.txt"});
        Send(child, "55 37\n");
        // Both temporary files are there once the run has begun.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Files().size() < 4 && std::chrono::steady_clock::now() < deadline)
            ::usleep(10'000);
        ASSERT_EQ(Files().size(), 4u);
        ::kill(child.Pid, signal);
        EXPECT_EQ(Wait(child), 128 + signal);
        EXPECT_EQ(Files(), (std::vector<std::string>{"list.txt", "out.txt"}));
        EXPECT_EQ(ReadFile(Dir / "out.txt"), "earlier");
        EXPECT_EQ(ReadFile(Dir / "list.txt"), "earlier list");
    }
}

TEST_F(CliEndToEnd, OutputsAreCheckedBeforeTheFirstLine) {
    // Nothing is typed yet: the message must come anyway.
    Child child = Spawn({"--scale", "1M", "--export", "no/such/list.txt"});
    std::string err;
    EXPECT_TRUE(ReadUntil(child.Err, err, [&] { return err.find('\n') != std::string::npos; }));
    EXPECT_NE(err.find("--export no/such/list.txt: "), std::string::npos) << err;
    // The run goes on without the list, and says so in its status.
    Send(child, "55 37\n");
    ::close(child.In);
    child.In = -1;
    std::string out;
    ReadUntil(child.Out, out, [] { return false; });
    EXPECT_EQ(out, "N-37\n");
    EXPECT_EQ(Wait(child), 1);

    // No output file: the run ends at once, with its input still open.
    child = Spawn({"--scale", "1M", "--output-file", "no/such/out.txt"});
    err.clear();
    ReadUntil(child.Err, err, [] { return false; });
    EXPECT_NE(err.find("--output-file no/such/out.txt: "), std::string::npos) << err;
    EXPECT_EQ(Wait(child), 1);
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(CliEndToEnd, EachAnswerComesBeforeTheNextLine) {
    const struct {
        std::vector<std::string> Args;
        std::string First, Second;
    } cases[] = {
        {{"--scale", "1M"}, "N-37\n", "O-37\n"},
        {{"--scale", "1M", "--format", "json"},
         "{\"input\":\"55 37\",\"line\":1,\"1:1000000\":[\"N-37\"]}\n",
         "{\"input\":\"56.5 38\",\"line\":2,\"1:1000000\":[\"O-37\"]}\n"},
        {{"--bounds", "--format", "csv"},
         "scale,name,south,west,north,east,line,input\n1:1000000,N-37,52,36,56,42,1,N-37\n",
         "1:1000000,O-37,56,36,60,42,2,O-37\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First);
        Child child = Spawn(c.Args);
        const bool bounds = c.Args[0] == "--bounds";
        Send(child, bounds ? "N-37\n" : "55 37\n");
        std::string out;
        EXPECT_TRUE(ReadUntil(child.Out, out, [&] { return out.size() >= c.First.size(); }))
            << "no answer before the next line";
        EXPECT_EQ(out, c.First);
        Send(child, bounds ? "O-37\n" : "56.5 38\n");
        ::close(child.In);
        child.In = -1;
        ReadUntil(child.Out, out, [] { return false; });
        EXPECT_EQ(out, c.First + c.Second);
        EXPECT_EQ(Wait(child), 0);
    }
}

}  // namespace
