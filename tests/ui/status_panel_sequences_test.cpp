// The status panel under the pointer: raised over the status text and its panel, flat
// after a press on it and over the background and the other moving elements.
#include "tests/ui/pointer_sequence.h"

namespace uitest {
namespace {

// Lists pointer scenarios for the status panel, each replayed on a new window by the shared
// RunSequence. A row gives a name, the steps, then the final bevel and the looks of the left and
// right settings buttons; omitted trailing fields mean content view, no menu and no overlay. Moves
// over the text or the panel raise the bevel, while a press with any button, or a move onto an
// element that handles movement, flattens it. In the right-click row the press flattens the panel
// and the release opens the menu, hence the count of 1.
const Sequence kSequences[] = {
    // The status panel.
    {"at start", {}, Bevel::bvNone, N, N},
    {"onto the status text raises", {M(at::kBackground), M(at::kStatusText)}, Bevel::bvRaised, N, N},
    {"moving on over the text stays raised",
     {M(at::kStatusText), M({60, 100}), M({230, 118})},
     Bevel::bvRaised,
     N,
     N},
    {"onto the panel's border raises", {M(at::kPanelBorder)}, Bevel::bvRaised, N, N},
    {"back onto the background flattens", {M(at::kStatusText), M(at::kBackground)}, Bevel::bvNone, N, N},
    {"below the panel flattens", {M(at::kStatusText), M(at::kLowBackground)}, Bevel::bvNone, N, N},
    {"onto a computer flattens", {M(at::kStatusText), M(at::kTxComputer)}, Bevel::bvNone, N, N},
    {"onto the other computer flattens", {M(at::kStatusText), M(at::kRxComputer)}, Bevel::bvNone, N, N},
    {"onto the car flattens", {M(at::kStatusText), M(at::kCar)}, Bevel::bvNone, N, N},
    {"onto a settings button flattens it and hovers the button",
     {M(at::kStatusText), M(at::kLeftButton)},
     Bevel::bvNone,
     H,
     N},
    {"onto the right settings button likewise",
     {M(at::kStatusText), M(at::kRightButton)},
     Bevel::bvNone,
     N,
     H},
    {"left press on the text flattens", {M(at::kStatusText), P(at::kStatusText)}, Bevel::bvNone, N, N},
    {"right click on the text flattens and opens the menu",
     {M(at::kStatusText), P(at::kStatusText, R), U(at::kStatusText, R)},
     Bevel::bvNone,
     N,
     N,
     false,
     1},
    {"middle click on the text flattens",
     {M(at::kStatusText), P(at::kStatusText, Mid), U(at::kStatusText, Mid)},
     Bevel::bvNone,
     N,
     N},
    {"after a press the next move over the text raises",
     {M(at::kStatusText), P(at::kStatusText), U(at::kStatusText), M(at::kStatusText)},
     Bevel::bvRaised,
     N,
     N},
    {"a click on the raised panel's margin flattens",
     {M(at::kStatusText), M(at::kPanelMargin), P(at::kPanelMargin), U(at::kPanelMargin)},
     Bevel::bvNone,
     N,
     N},
    {"elements without a movement handler leave it raised",
     {M(at::kStatusText), M(at::kClock), M(at::kTx), M(at::kRx), M(at::kBeacon)},
     Bevel::bvRaised,
     N,
     N},

};

using StatusPanelSequences = PointerSequenceTest;

// The row's values are compared after its last step only, but each step also checks that either
// settings button shows exactly one picture.
TEST_P(StatusPanelSequences, EndsInTheExpectedState) {
  RunSequence(GetParam());
}

// SequenceName puts the row's index first, as in 0_atstart, so names stay unique even when cut to
// 40 characters.
INSTANTIATE_TEST_SUITE_P(Sequences, StatusPanelSequences, testing::ValuesIn(kSequences), SequenceName);

}  // namespace
}  // namespace uitest
