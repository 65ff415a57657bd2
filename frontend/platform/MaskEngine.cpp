#include "MaskEngine.h"

#include <stdexcept>

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::string Narrow(char16_t c) {
    return c < 0x80 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
}

}  // namespace

MaskEngine::MaskEngine(std::u16string_view mask) {
    // The two fields after the layout: "...;1;0".
    const auto blankAt = mask.rfind(u';');
    if (blankAt == std::u16string_view::npos || blankAt == 0 || blankAt + 2 != mask.size())
        throw std::invalid_argument("edit mask: the blank field is missing");
    const auto keepAt = mask.rfind(u';', blankAt - 1);
    if (keepAt == std::u16string_view::npos || keepAt + 2 != blankAt)
        throw std::invalid_argument("edit mask: the fixed-characters field is missing");
    keepFixed_ = mask[keepAt + 1] != u'0';
    blank_ = mask[blankAt + 1];

    const auto layout = mask.substr(0, keepAt);
    for (size_t i = 0; i < layout.size(); ++i) {
        const char16_t c = layout[i];
        switch (c) {
            case u'!':  // empty places read out as blanks in place, which is all this engine does
                break;
            case u'#':
                places_.push_back({Kind::DigitOrSign, 0});
                break;
            case u'9':
                places_.push_back({Kind::Digit, 0});
                break;
            case u'+':
                places_.push_back({Kind::Sign, 0});
                break;
            case u'\\':
                if (++i == layout.size())
                    throw std::invalid_argument("edit mask: \"\\\" at the end");
                places_.push_back({Kind::Fixed, layout[i]});
                break;
            case u'0':
            case u'L':
            case u'l':
            case u'A':
            case u'a':
            case u'C':
            case u'c':
            case u'<':
            case u'>':
                throw std::invalid_argument("edit mask: \"" + Narrow(c) + "\" is not supported");
            default:
                places_.push_back({Kind::Fixed, c});
        }
    }
    display_ = entered_ = EmptyDisplay();
}

std::u16string MaskEngine::EmptyDisplay() const {
    std::u16string text;
    for (int i = 0; i < Length(); ++i)
        text += IsFixed(i) ? places_[i].fixed : Empty(i);
    return text;
}

char16_t MaskEngine::Empty(int position) const {
    return places_[position].kind == Kind::Sign ? u' ' : blank_;
}

bool MaskEngine::Takes(int position, char16_t c) const {
    switch (places_[position].kind) {
        case Kind::DigitOrSign:
            return IsDigit(c) || c == u'+' || c == u'-' || c == u' ';
        case Kind::Digit:
            return IsDigit(c);
        case Kind::Sign:
            return c == u'+' || c == u'-' || c == u' ';
        case Kind::Fixed:
            break;
    }
    return false;
}

int MaskEngine::NextFillable(int from) const {
    for (int i = std::max(from, 0); i < Length(); ++i)
        if (!IsFixed(i))
            return i;
    return -1;
}

int MaskEngine::PlaceFor(int from, char16_t c) const {
    const int place = NextFillable(from);
    if (place >= 0 && places_[place].kind == Kind::Sign && !Takes(place, c))
        return NextFillable(place + 1);
    return place;
}

int MaskEngine::PrevFillable(int before) const {
    for (int i = std::min(before, Length()) - 1; i >= 0; --i)
        if (!IsFixed(i))
            return i;
    return -1;
}

int MaskEngine::NextFixed(int from) const {
    for (int i = std::max(from, 0); i < Length(); ++i)
        if (IsFixed(i))
            return i;
    return -1;
}

int MaskEngine::SkipFixed(int from) const {
    while (from < Length() && IsFixed(from))
        ++from;
    return from;
}

void MaskEngine::Blank(int from, int to) {
    for (int i = from; i < to; ++i)
        if (!IsFixed(i))
            display_[i] = Empty(i);
}

void MaskEngine::Put(int position, char16_t c) {
    display_[position] = c == u' ' ? Empty(position) : c;
}

std::u16string MaskEngine::Text() const {
    std::u16string text;
    for (int i = 0; i < Length(); ++i) {
        if (IsFixed(i)) {
            if (keepFixed_)
                text += places_[i].fixed;
        } else {
            text += display_[i] == Empty(i) ? u' ' : display_[i];
        }
    }
    return text;
}

void MaskEngine::SetText(std::u16string_view text) {
    display_ = EmptyDisplay();
    for (int i = 0; i < Length() && i < static_cast<int>(text.size()); ++i)
        if (!IsFixed(i) && Takes(i, text[i]))
            Put(i, text[i]);
    PlaceCaret(0);
}

void MaskEngine::SetSelection(int anchor, int caret) {
    anchor_ = std::clamp(anchor, 0, Length());
    caret_ = std::clamp(caret, 0, Length());
}

std::u16string MaskEngine::SelectedDisplay() const {
    return display_.substr(SelStart(), SelEnd() - SelStart());
}

bool MaskEngine::Type(char16_t c) {
    const int start = SelStart();
    const int place = PlaceFor(start, c);
    if (place >= 0 && Takes(place, c)) {
        Blank(start, SelEnd());
        Put(place, c);
        PlaceCaret(SkipFixed(place + 1));
        return true;
    }
    const int fixed = NextFixed(start);
    if (fixed >= 0 && places_[fixed].fixed == c) {
        PlaceCaret(fixed + 1);
        return true;
    }
    return false;
}

void MaskEngine::Backspace() {
    if (HasSelection()) {
        Blank(SelStart(), SelEnd());
        PlaceCaret(SelStart());
        return;
    }
    const int place = PrevFillable(caret_);
    if (place < 0)
        return;
    display_[place] = Empty(place);
    PlaceCaret(place);
}

void MaskEngine::Delete() {
    if (HasSelection()) {
        Blank(SelStart(), SelEnd());
        PlaceCaret(SelStart());
        return;
    }
    const int place = NextFillable(caret_);
    if (place >= 0)
        display_[place] = Empty(place);
}

void MaskEngine::Paste(std::u16string_view text) {
    int at = SelStart();
    Blank(at, SelEnd());
    // Unlike typing, the caret is not carried over a fixed place until the
    // next character needs it, so that a pasted field text, fixed characters
    // and all, lands place for place.
    for (const char16_t c : text) {
        const int place = PlaceFor(at, c);
        if (place >= 0 && Takes(place, c)) {
            Put(place, c);
            at = place + 1;
            continue;
        }
        const int fixed = NextFixed(at);
        if (fixed >= 0 && places_[fixed].fixed == c) {
            at = fixed + 1;
            continue;
        }
        if (place < 0)
            break;
        display_[place] = Empty(place);
        at = place + 1;
    }
    PlaceCaret(SkipFixed(at));
}

bool MaskEngine::Lands(std::u16string_view text) const {
    const int start = SelStart();
    const auto fits = [&](int position, char16_t c) {
        return IsFixed(position) ? places_[position].fixed == c : c == u' ' || Takes(position, c);
    };
    bool inPlace = start + static_cast<int>(text.size()) <= Length();
    for (size_t i = 0; inPlace && i < text.size(); ++i)
        inPlace = fits(start + static_cast<int>(i), text[i]);
    if (inPlace)
        return true;
    int at = start;
    for (const char16_t c : text) {
        const int place = PlaceFor(at, c);
        if (place < 0 || c == u' ' || !Takes(place, c))
            return false;
        at = place + 1;
    }
    return true;
}

void MaskEngine::Enter() {
    entered_ = display_;
}

bool MaskEngine::Escape() {
    if (display_ == entered_)
        return false;
    display_ = entered_;
    SetSelection(0, Length());
    return true;
}
