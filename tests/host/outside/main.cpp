// Chooses one point and two segments through the installed library and checks
// a few names; exits 0 when all are as expected.
#include <OrvikDll.h>
#include <TStrings.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Lines : public TStrings {
public:
    int Add(const std::string& S) override {
        Items.push_back(S);
        return static_cast<int>(Items.size()) - 1;
    }
    std::vector<std::string> Items;
};

int failures = 0;

void Expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    Lines L[7];
    OrvikFillSpisokMap(&L[0], &L[1], &L[2], &L[3], &L[4], &L[5], &L[6]);
    Expect(L[0].Items.empty() && L[6].Items.empty(), "nothing chosen at start");

    OrvikAddLine(135430.5, 200720.25, 135430.5, 200720.25);
    OrvikFillSpisokMap(&L[0], &L[1], &L[2], &L[3], &L[4], &L[5], &L[6]);
    Expect(L[0].Items == std::vector<std::string>{"N-37"}, "N-37");
    Expect(L[6].Items == std::vector<std::string>{"N-37-4-\xC2-\xE0-4"}, "N-37-4-V-a-4");

    OrvikClear();
    OrvikSetProection(1);
    OrvikAddLine(100, 216030, 36100, 216030);
    Lines S[7];
    OrvikFillSpisokMap(&S[0], &S[1], &S[2], &S[3], &S[4], &S[5], &S[6]);
    Expect(S[6].Items.size() == 165, "165 cells along 60 degrees north on the sphere");

    bool rejected = false;
    try {
        OrvikAddLine(0, 400000, 0, 0);
    } catch (const std::invalid_argument&) {
        rejected = true;
    }
    Expect(rejected, "latitude 400000 rejected");

    std::printf("%s\n", failures == 0 ? "outside host: all as expected" : "outside host: failed");
    return failures == 0 ? 0 : 1;
}
