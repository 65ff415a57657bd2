#pragma once
// The editing rules of a masked text field, without any window.
//
// A mask lays out a fixed number of positions, each either a fixed character
// or a place the user fills, and ends in two fields separated by ";". The
// latitude mask, taken apart:
//
//     !  #  99  °  99  '  99  .  99999  "  ;1  ;0
//
//   "!"    directive, no position: empty places read out as leading blanks
//   "#"    a digit, "+", "-" or a space (a space leaves the place empty)
//   "9"    a digit; may stay empty
//   "+"    a sign place: "+", "-" or a space, shown as a space while empty;
//          a character it does not take goes on to the next place, so the
//          longitude mask "!+999°..." takes a sign and three degree digits
//   "\"    the next character is fixed, whatever it is
//   others ("°", "'", ".", the double quote) are fixed in place
//   ";1"   the fixed characters are part of the read-out text (";0": dropped)
//   ";0"   the blank: what an empty place shows
//
// The display always holds every position: empty places show the blank. With
// "0" as the blank, an empty place and a typed 0 are the same thing, and the
// read-out turns both into a space. The field is always in overtype; nothing
// is ever required, so leaving a field never fails.
//
// Positions, the caret and the selection ends count from 0; the caret runs
// from 0 (before the first position) to Length() (after the last).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class MaskEngine {
public:
    // Throws std::invalid_argument for a mask character this engine does not
    // implement (required places, letters, case folding) or a missing field.
    explicit MaskEngine(std::u16string_view mask);

    int Length() const { return static_cast<int>(places_.size()); }

    // What the field shows: every position, empty places as the blank.
    const std::u16string& Display() const { return display_; }

    // What the field yields: empty places as spaces, the fixed characters kept
    // in place (or dropped, when the mask says so).
    std::u16string Text() const;

    // Lays a text over the positions one by one from the first, as a form
    // stores it: a space or a character that its place does not take leaves
    // the place empty; the fixed positions keep their characters.
    void SetText(std::u16string_view text);

    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    int SelStart() const { return std::min(caret_, anchor_); }
    int SelEnd() const { return std::max(caret_, anchor_); }
    // The caret ends at `caret`; the selection runs between it and `anchor`.
    void SetSelection(int anchor, int caret);
    std::u16string SelectedDisplay() const;

    // A typed character. A selection is blanked first and input starts at its
    // first fillable place. The character fills the first fillable place at or
    // after the caret and the caret moves on to the next fillable place; the
    // next fixed character after the caret moves the caret past it. Returns
    // false for a character refused there: nothing changes.
    bool Type(char16_t c);

    // Backspace empties the fillable place before the caret and moves the
    // caret onto it; Delete empties the one at or after the caret. With a
    // selection, both empty the selection instead.
    void Backspace();
    void Delete();

    // Lays text into the places from the caret on (after blanking a selection),
    // each character by the rule of a typed one, except that a character that
    // its place does not take empties that place instead of being refused.
    // Characters beyond the last place are dropped.
    void Paste(std::u16string_view text);

    // Whether Paste would lay `text` in as it stands: either character for
    // character on the positions from the caret (each fixed character on
    // its own fixed place, a space or a character its place takes on every
    // other), or, with no fixed character in it, every character taken by
    // the place typing would put it in. Nothing may fall past the last place.
    bool Lands(std::u16string_view text) const;

    // The field gets the focus: remember its text for Escape.
    void Enter();
    // Puts back the text the field had when it got the focus; false if the
    // text had not changed since (nothing is done then).
    bool Escape();

private:
    enum class Kind { Fixed, DigitOrSign, Digit, Sign };
    struct Place {
        Kind kind;
        char16_t fixed;  // the character of a fixed place
    };

    bool Takes(int position, char16_t c) const;
    bool IsFixed(int position) const { return places_[position].kind == Kind::Fixed; }
    int NextFillable(int from) const;  // first fillable place >= from, or -1
    // The place that typing `c` fills, from `from` on: the first fillable
    // one, past a sign place that does not take it; -1 if none.
    int PlaceFor(int from, char16_t c) const;
    char16_t Empty(int position) const;  // what the place shows while empty
    int PrevFillable(int before) const;  // last fillable place < before, or -1
    int NextFixed(int from) const;       // first fixed place >= from, or -1
    int SkipFixed(int from) const;
    void Blank(int from, int to);
    void Put(int position, char16_t c);
    void PlaceCaret(int position) { caret_ = anchor_ = position; }
    std::u16string EmptyDisplay() const;

    std::vector<Place> places_;
    bool keepFixed_ = true;
    char16_t blank_ = u' ';
    std::u16string display_;
    std::u16string entered_;  // the display when the field got the focus
    int caret_ = 0;
    int anchor_ = 0;
};
