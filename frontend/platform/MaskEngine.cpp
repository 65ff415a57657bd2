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
    for (const auto& place : places_)
        text += place.kind == Kind::Fixed ? place.fixed : blank_;
    return text;
}

bool MaskEngine::Takes(int position, char16_t c) const {
    switch (places_[position].kind) {
        case Kind::DigitOrSign:
            return IsDigit(c) || c == u'+' || c == u'-' || c == u' ';
        case Kind::Digit:
            return IsDigit(c);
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
            display_[i] = blank_;
}

void MaskEngine::Put(int position, char16_t c) {
    display_[position] = c == u' ' ? blank_ : c;
}

std::u16string MaskEngine::Text() const {
    std::u16string text;
    for (int i = 0; i < Length(); ++i) {
        if (IsFixed(i)) {
            if (keepFixed_)
                text += places_[i].fixed;
        } else {
            text += display_[i] == blank_ ? u' ' : display_[i];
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
    const int place = NextFillable(start);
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
    display_[place] = blank_;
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
        display_[place] = blank_;
}

void MaskEngine::Paste(std::u16string_view text) {
    int at = SelStart();
    Blank(at, SelEnd());
    // Unlike typing, the caret is not carried over a fixed place until the
    // next character needs it, so that a pasted field text, fixed characters
    // and all, lands place for place.
    for (const char16_t c : text) {
        const int place = NextFillable(at);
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
        display_[place] = blank_;
        at = place + 1;
    }
    PlaceCaret(SkipFixed(at));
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
