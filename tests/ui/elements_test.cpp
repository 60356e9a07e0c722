// The window as constructed: its own properties, every element with its place, size, text,
// font, visibility and hint in creation order, the timers and the menu.
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/menu.h"
#include "res/pictures/pictures.h"
#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

using fw::Font;
constexpr const char* kFace = "MS Sans Serif";
// The fields are face, pixel height, bold and colour, the same four that SameFont compares. The
// five fonts differ only in the last three, so a row that names the wrong one is told apart by
// size, weight or colour.
constexpr Font kDefault{kFace, 11, false, fw::clBlack};
constexpr Font kBigBold{kFace, 19, true, fw::clBlack};
constexpr Font kStatus{kFace, 19, true, fw::clLime};
constexpr Font kOverlay{kFace, 19, true, fw::clTeal};
constexpr Font kStrip{kFace, 11, true, fw::clBlack};

// The beacon's hint ends in a full stop and the car's does not. Sharing one constant between them
// would make the table reject one of the two elements.
const std::string kBeaconHint = "\"On line\" indication.";
const std::string kCarHint = "\"On line\" indication";
const std::string kSettingsHint = "Click to set auto disconnection.";
// A real width is not negative, so this value can mark a row whose width has to be measured.
// EveryElementInCreationOrderWithItsDesign replaces it with the host's width for the row's own
// font and text before it compares rectangles.
constexpr int kTextWide = -1;  // a label that takes the width of its text

struct ElementRow {
  const char* name;
  // Also holds for a child of another control: Label3 sits in Panel1, yet its row gives {50, 96},
  // not its distance of {2, 2} from the panel's corner at {48, 94}.
  fw::Rect rect;  // in client coordinates
  bool visible;
  std::string text;
  std::string hint;
  // Independent of the hint text. Image10 has hints on but no text, and the two Cancel buttons,
  // otherwise alike, differ only here: on for BitBtn1, off for BitBtn2.
  bool showHint;
  Font font;
};

// Every element, in creation order.
const std::vector<ElementRow> kElements = {
    {"Image1", {128, 0, 32, 32}, true, "", kBeaconHint, true, kDefault},
    {"Image2", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image3", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image4", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image5", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image6", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image7", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image8", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image9", {128, 0, 32, 32}, false, "", kBeaconHint, true, kDefault},
    {"Image10", {216, 32, 48, 48}, true, "", "", true, kDefault},
    {"Image11", {24, 32, 48, 48}, true, "", "", true, kDefault},
    {"Label1", {32, 8, 28, 24}, true, "TX", "", true, kBigBold},
    {"Label2", {226, 8, 29, 24}, true, "RX", "", true, kBigBold},
    {"Image12", {216, 32, 48, 48}, false, "", "", true, kDefault},
    {"Image13", {24, 32, 48, 48}, false, "", "", true, kDefault},
    {"Label4", {104, 60, kTextWide, 24}, true, "00:00:00", "Click to reset timer.", true, kBigBold},
    {"Image14", {128, 24, 32, 32}, true, "", kCarHint, true, kDefault},
    {"Image15", {8, 92, 32, 32}, true, "", kSettingsHint, true, kDefault},
    {"Image16", {248, 92, 32, 32}, true, "", kSettingsHint, true, kDefault},
    {"Image17", {8, 92, 32, 32}, false, "", kSettingsHint, true, kDefault},
    {"Image18", {248, 92, 32, 32}, false, "", kSettingsHint, true, kDefault},
    {"Image19", {8, 92, 32, 32}, false, "", kSettingsHint, true, kDefault},
    {"Image20", {248, 92, 32, 32}, false, "", kSettingsHint, true, kDefault},
    {"Shape1", {0, 0, 289, 137}, false, "", "", false, kDefault},
    {"Label5", {40, 32, kTextWide, 24}, false, "", "", false, kOverlay},
    {"Label6", {40, 64, kTextWide, 24}, false, "", "", false, kOverlay},
    {"Panel1", {48, 94, 193, 28}, true, "", "", false, kDefault},
    {"Label3", {50, 96, 189, 24}, true, "OFF LINE", "Click to hang up when on line.", true, kStatus},
    {"Button1",
     {0, 0, 289, 17},
     false,
     "\\/          Click to restore window          \\/",
     "",
     true,
     kStrip},
    {"CheckBox1",
     {40, 92, 209, 17},
     false,
     "Auto Disconnect after                minutes",
     "",
     true,
     kDefault},
    {"CheckBox2", {40, 108, 209, 17}, false, "Auto Shutdown when disconnected", "", true, kDefault},
    {"Edit1", {165, 88, 41, 21}, false, "60", "", true, kDefault},
    {"BitBtn1", {200, 96, 73, 25}, false, "Cancel", "", true, kDefault},
    {"BitBtn2", {200, 96, 73, 25}, false, "Cancel", "", false, kDefault},
};

// Fonts compare by face name, not by where the name is stored.
testing::AssertionResult SameFont(const Font& a, const Font& b) {
  if (std::string(a.family) == b.family && a.pixelHeight == b.pixelHeight && a.bold == b.bold &&
      a.color == b.color)
    return testing::AssertionSuccess();
  // The message gives face, height and weight. If both sides of it read the same, the colour is
  // what differs, as it would between kStatus and kOverlay.
  return testing::AssertionFailure() << a.family << " " << a.pixelHeight << (a.bold ? " bold" : "") << " vs "
                                     << b.family << " " << b.pixelHeight << (b.bold ? " bold" : "");
}

// Tries the four kinds of control that carry text and gives an empty string for the rest, which is
// what the rows for pictures, Shape1 and Panel1 hold. The BitBtn rows expect "Cancel", so BitBtn
// has to derive from one of the classes tried here.
std::string TextOf(const fw::Control& c) {
  if (auto* l = dynamic_cast<const fw::Label*>(&c)) return l->Caption();
  if (auto* b = dynamic_cast<const fw::Button*>(&c)) return b->Caption();
  if (auto* cb = dynamic_cast<const fw::CheckBox*>(&c)) return cb->Caption();
  if (auto* e = dynamic_cast<const fw::Edit*>(&c)) return e->Text();
  return "";
}

using ElementsTest = WindowTest;

TEST_F(ElementsTest, WindowHasItsDesignedProperties) {
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Quorvane v1.0");
  EXPECT_EQ(form->Left(), 447);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->ClientWidth(), 289);
  EXPECT_EQ(form->ClientHeight(), 138);
  // The window's height is also kept in the shared monitor state, and it has to agree with the
  // client height checked just above.
  EXPECT_EQ(monitor::state.fullHeight, 138);
  EXPECT_EQ(form->GetColor(), fw::clGray);
  EXPECT_EQ(form->GetFormStyle(), fw::FormStyle::fsStayOnTop);
  EXPECT_TRUE(SameFont(form->GetFont(), kDefault));
  // The space at the end is part of the text; the comparison is exact.
  EXPECT_EQ(form->Hint(), "Click to hide the main window. ");
  EXPECT_TRUE(form->ShowHint());
  EXPECT_EQ(form->GetPopupMenu(), &form->PopupMenu1);
  EXPECT_EQ(app.MainForm(), form);
}

TEST_F(ElementsTest, EveryElementInCreationOrderWithItsDesign) {
  std::vector<std::string> names;
  for (const fw::Control* c : form->Controls()) names.push_back(c->Name());
  std::vector<std::string> expected;
  for (const ElementRow& row : kElements) expected.push_back(row.name);
  // Comparing the whole lists catches a missing, extra, renamed or reordered element at once. It
  // is fatal because the loop below dereferences what Find returns for each name and relies on
  // every name being there.
  ASSERT_EQ(names, expected);

  for (const ElementRow& row : kElements) {
    SCOPED_TRACE(row.name);
    const fw::Control& c = *form->Find(row.name);
    fw::Rect rect = row.rect;
    // Measured from the expected font and text, not from the control's own. A label that was sized
    // for another font therefore fails on its rectangle as well as on its font.
    if (rect.width == kTextWide) rect.width = host.TextWidth(row.font, row.text);
    EXPECT_EQ(c.ScreenRect(), rect);
    EXPECT_EQ(c.Visible(), row.visible);
    EXPECT_EQ(TextOf(c), row.text);
    EXPECT_EQ(c.Hint(), row.hint);
    EXPECT_EQ(c.ShowHint(), row.showHint);
    EXPECT_TRUE(SameFont(c.GetFont(), row.font));
  }
}

TEST_F(ElementsTest, ColoursPicturesAndStates) {
  // Labels without a colour of their own show their parent's.
  EXPECT_EQ(form->Label1.GetColor(), fw::clGray);
  EXPECT_EQ(form->Label4.GetColor(), fw::clGray);
  EXPECT_EQ(form->Label3.GetColor(), fw::clGray);
  // The panel and the window are both gray, so the colour alone cannot show which of them Label3
  // takes it from. The parent has to be checked separately.
  EXPECT_EQ(form->Label3.Parent(), &form->Panel1);
  EXPECT_EQ(form->Panel1.GetColor(), fw::clGray);
  EXPECT_EQ(form->Label5.GetColor(), fw::clBlack);
  EXPECT_EQ(form->Label6.GetColor(), fw::clBlack);
  EXPECT_EQ(form->Panel1.BevelInner(), fw::Bevel::bvNone);
  EXPECT_FALSE(form->CheckBox1.Checked());
  EXPECT_FALSE(form->CheckBox2.Checked());
  EXPECT_TRUE(form->BitBtn1.IsCancel());
  EXPECT_TRUE(form->BitBtn2.IsCancel());

  // The nine beacon pictures are sampled at the first, middle and last: Image1, Image5 and Image9
  // must hold frames 0, 4 and 8, so the frame index is one less than the number in the name. From
  // Image15 on, odd numbers belong to the left settings button and even ones to the right, in the
  // order normal, hover, pressed.
  const std::vector<std::pair<const fw::Picture*, fw::Xpm>> pictures = {
      {&form->Image1, res::kBeaconFrames[0]},
      {&form->Image5, res::kBeaconFrames[4]},
      {&form->Image9, res::kBeaconFrames[8]},
      {&form->Image10, res::kComputerReceive},
      {&form->Image11, res::kComputerTransmit},
      {&form->Image12, res::kComputerReceiveLit},
      {&form->Image13, res::kComputerTransmitLit},
      {&form->Image14, res::kCar},
      {&form->Image15, res::kLeftSettingsButton},
      {&form->Image16, res::kRightSettingsButton},
      {&form->Image17, res::kLeftSettingsButtonHover},
      {&form->Image18, res::kRightSettingsButtonHover},
      {&form->Image19, res::kLeftSettingsButtonPressed},
      {&form->Image20, res::kRightSettingsButtonPressed},
  };
  for (const auto& [picture, xpm] : pictures) {
    SCOPED_TRACE(picture->Name());
    EXPECT_EQ(picture->GetPicture(), xpm);
  }
}

TEST_F(ElementsTest, PaintedStatusViewShowsItsTexts) {
  const auto& screen = host.Screen();
  // The whole list is compared, so the status text must be the only text found there. The hidden
  // CheckBox1 overlaps this area, and its caption must not turn up in it.
  EXPECT_EQ(screen.TextsIn({50, 96, 189, 24}), std::vector<std::string>{"OFF LINE"});
  EXPECT_EQ(screen.TextsIn({32, 8, 28, 24}), std::vector<std::string>{"TX"});
  EXPECT_EQ(screen.TextsIn({104, 60, 79, 24}), std::vector<std::string>{"00:00:00"});
  // The beacon covers rows 0 to 31 and the car rows 24 to 55 of the same columns, so they share
  // rows 24 to 31. Rows 10 and 40 lie outside that band, where only one of the two can be the
  // answer.
  EXPECT_EQ(screen.PictureAt(140, 10), res::kBeaconFrames[0]);
  EXPECT_EQ(screen.PictureAt(140, 40), res::kCar);
  EXPECT_EQ(screen.PictureAt(20, 100), res::kLeftSettingsButton);
  EXPECT_EQ(screen.PictureAt(260, 100), res::kRightSettingsButton);
  // Row 130 is below the panel, which ends at 94 + 28 = 122, and column 150 lies between the two
  // settings buttons, so the window's own colour shows here.
  EXPECT_EQ(screen.FillAt(150, 130), fw::clGray);
}

TEST_F(ElementsTest, TimersStartWithOnlyTheSeekingTimerRunning) {
  struct TimerRow {
    const fw::Timer* timer;
    const char* name;
    unsigned interval;
    bool enabled;
  };
  const TimerRow rows[] = {
      {&form->Timer1, "Timer1", 70, false},   {&form->Timer2, "Timer2", 1500, true},
      {&form->Timer3, "Timer3", 100, false},  {&form->Timer4, "Timer4", 1000, false},
      {&form->Timer5, "Timer5", 1000, false},
  };
  for (const TimerRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.timer->Name(), row.name);
    EXPECT_EQ(row.timer->Interval(), row.interval);
    EXPECT_EQ(row.timer->Enabled(), row.enabled);
  }
  // The first look for a connection comes one full period after construction.
  host.Advance(1499);
  EXPECT_EQ(Listings(), 0u);
  // 1499 + 1 makes 1500, the interval of Timer2, the one timer enabled at the start. The count
  // going from 0 to 1 on this last step is its first tick.
  host.Advance(1);
  EXPECT_EQ(Listings(), 1u);
}

TEST_F(ElementsTest, MenuItemsAtStart) {
  struct ItemRow {
    const char* name;
    const char* caption;
    bool separator;
    bool checked;
  };
  const ItemRow rows[] = {
      {"TopMost1", "Top Most", false, true}, {"N2", "-", true, false}, {"Setup1", "&Help", false, false},
      {"About1", "&About...", false, false}, {"N1", "-", true, false}, {"Exit1", "E&xit", false, false},
  };
  const auto& items = form->PopupMenu1.Items();
  // Fatal because the loop indexes rows by the position in items; a longer menu would read past
  // the end of the table.
  ASSERT_EQ(items.size(), std::size(rows));
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(items[i]->Name(), rows[i].name);
    // Captions are compared raw, with the ampersand that marks the access key still in them.
    EXPECT_EQ(items[i]->Caption(), rows[i].caption);
    EXPECT_EQ(items[i]->IsSeparator(), rows[i].separator);
    EXPECT_EQ(items[i]->Checked(), rows[i].checked);
    // Every item that is not a separator must have a click handler, and a separator must have
    // none.
    EXPECT_EQ(static_cast<bool>(items[i]->OnClick), !rows[i].separator);
  }
}

// Builds everything by hand because it has to watch the window being destroyed. The host and the
// fake services are declared outside the inner block, so they outlive the application and stats
// can still be questioned after the window has gone.
TEST(WindowLifetime, TheStatisticsKeyLivesAsLongAsTheWindow) {
  monitor::ResetState();
  fw::HeadlessHost host;
  platform::fake::FakeDialUp ras;
  platform::fake::FakeStatKey stats;
  platform::fake::RecordingCuePlayer cues;
  platform::fake::FakeShutdown shutdown;
  {
    fw::Application app(host);
    // Has to come before CreateForm, which throws when no services have been provided.
    ui::TForm1::ProvideServices({ras, stats, cues, shutdown});
    app.CreateForm(ui::Form1);
    ASSERT_NE(ui::Form1, nullptr);
    EXPECT_TRUE(stats.IsOpen());
    EXPECT_EQ(stats.OpenedName(), "PerfStats\\StatData");
  }
  EXPECT_FALSE(stats.IsOpen());
  // Exactly one close: the key is neither left open nor closed a second time during teardown.
  EXPECT_EQ(stats.Closes(), 1);
  // The global pointer is cleared with the window, so nothing can reach a destroyed form through
  // it.
  EXPECT_EQ(ui::Form1, nullptr);
}

// When this runs after WindowLifetime in the same process, the services given there must no longer
// be in force, or the exception would not come.
TEST(ElementsWithoutServices, CreateFormWithoutServicesRaisesTheFrameworkException) {
  monitor::ResetState();
  fw::HeadlessHost host;
  fw::Application app(host);
  EXPECT_THROW(app.CreateForm(ui::Form1), fw::Exception);
  // After the failed creation neither the global pointer nor the application may still refer to
  // the form.
  EXPECT_EQ(ui::Form1, nullptr);
  EXPECT_EQ(app.MainForm(), nullptr);
}

}  // namespace
}  // namespace uitest
