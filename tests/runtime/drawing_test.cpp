// What the controls paint, read back from the window: bars, labels, the background picture and
// the super button's picture.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <set>

#include "resources/pictures.h"
#include "runtime/controls.h"
#include "window_fixture.h"

namespace rt::test {
namespace {

// Pixels are compared as 0xAARRGGBB with full alpha, so these constants must carry the leading ff.
constexpr std::uint32_t kFill = 0xff06b025u, kTrough = 0xffe6e6e6u;
constexpr std::uint32_t kFaceArgb = 0xfff0f0f0u;

class DrawingTest : public WindowTest {
protected:
    // Writes a picture to the temporary folder for a person to look at. No check depends on it.
    static void SaveForLooking(const testing::Image& image, const std::string& name) {
        testing::SavePng(image, ::testing::TempDir() + "runtime-" + name + ".png");
    }
};

TEST_F(DrawingTest, BarsDrawThePositionClampedToTheirRangeVerticalOnesFromTheBottom) {
    struct Case {
        const char* what;
        bool vertical;
        int minimum, maximum, position;
        double at;  // along the bar, from its start (left, or bottom)
        bool filled;
    };
    // In the last case the minimum equals the maximum, so there is no span to divide the position
    // by; the bar must come out empty.
    const Case cases[] = {
        {"above the range is full", false, 0, 30, 50, 0.99, true},
        {"half", false, 0, 30, 15, 0.45, true},
        {"half, beyond", false, 0, 30, 15, 0.55, false},
        {"below the range is empty", false, 10, 30, 5, 0.01, false},
        {"vertical half, low", true, 0, 1000, 500, 0.45, true},
        {"vertical half, high", true, 0, 1000, 500, 0.55, false},
        {"vertical above", true, 0, 1000, 32767, 0.99, true},
        {"empty range", false, 20, 20, 20, 0.5, false},
    };
    for (const Case& c : cases) {
        WindowDef def = SmallWindow();
        def.controls.push_back(Make("bar", ControlKind::ProgressBar,
                                    c.vertical ? Rect{10, 10, 96, 150} : Rect{10, 10, 200, 48}));
        ControlDef& d = def.controls.back();
        d.vertical = c.vertical;
        d.smooth = true;
        d.border = Edge::Raised;
        d.minimum = c.minimum;
        d.maximum = c.maximum;
        d.position = c.position;
        const Window w = Load(def);
        const testing::Image image = testing::Grab(Control(w.Find("bar", ControlKind::ProgressBar)));
        // The raised border takes two pixels on each side, so four come off the length. With 200
        // pixels, 196 remain and half of them is 98.
        const int inner = (c.vertical ? image.height : image.width) - 4;
        // For a 200-pixel bar, 0.45 gives 2 + 88 = 90 and 0.55 gives 2 + 107 = 109, on either side
        // of the fill's end at 100. Staying clear of the boundary keeps rounding out of the
        // result.
        const int along = 2 + static_cast<int>(c.at * inner);
        // Image rows count from the top while a vertical bar fills from the bottom, so the
        // distance is taken off the last row: with 150 rows, 67 along is row 82.
        const std::uint32_t pixel = c.vertical ? image.at(image.width / 2, image.height - 1 - along)
                                               : image.at(along, image.height / 2);
        EXPECT_EQ(pixel, c.filled ? kFill : kTrough) << c.what;
        DestroyUnit(w);
    }
}

TEST_F(DrawingTest, BarsRedrawWhenTheirValuesChange) {
    WindowDef def = SmallWindow();
    def.controls.push_back(Make("bar", ControlKind::ProgressBar, {10, 10, 200, 48}));
    def.controls.back().maximum = 30;
    def.controls.back().position = 50;
    const Window w = Load(def);
    ProgressBar bar(w.Find("bar", ControlKind::ProgressBar));
    // Position 50 is clamped to the maximum of 30, so the bar is filled even near its right end.
    EXPECT_EQ(testing::Grab(bar).at(190, 24), kFill);
    bar.SetBarPosition(0);
    // Grabbing again after the setter shows that the new value reaches the picture without any
    // other call.
    EXPECT_EQ(testing::Grab(bar).at(10, 24), kTrough);
    bar.SetBarPosition(30);
    EXPECT_EQ(testing::Grab(bar).at(190, 24), kFill);
}

// The window without the label is what must show where the label's text was.
TEST_F(DrawingTest, ATransparentLabelShortenedOrEmptiedLeavesNoTraceOfItsOldText) {
    const auto def = [](const char* caption) {
        WindowDef w = SmallWindow("Picture", 1024, 730);
        w.backPicture = resources::main_background_jpg;
        w.controls.push_back(Make("题干", ControlKind::TransLabel, {117, 140, 853, 256}));
        ControlDef& d = w.controls.back();
        d.caption = caption;
        d.font = {"微软雅黑", 32, 700, false};
        d.wordWrap = true;
        return w;
    };
    const Window bare = Load(def(""));
    // The reference is the same label with an empty caption, so position, size and background
    // agree and the two images can be compared pixel by pixel.
    const testing::Image reference = testing::Grab(Control(bare.Find("题干", ControlKind::TransLabel)));
    DestroyUnit(bare);

    const Window w = Load(def("一道很长很长的题目，长得要折成好几行才能放下，再长一点，再长一点，再长一点。"));
    Label label(w.Find("题干", ControlKind::TransLabel));
    const testing::Image full = testing::Grab(label);
    SaveForLooking(full, "translabel-long");
    EXPECT_NE(full.pixels, reference.pixels) << "the text is drawn";
    // What lies beneath shows between the letters.
    EXPECT_EQ(full.at(full.width - 5, full.height - 5), reference.at(full.width - 5, full.height - 5));

    label.SetCaption("短");
    const testing::Image shorter = testing::Grab(label);
    // One line of 32-pixel text ends above row 60, so everything below must be background again.
    // The long caption filled several lines there, and a label that painted over itself without
    // restoring the background would fail. The steps of 7 and 5 sample the area to keep the loop
    // short.
    for (int y = 60; y < shorter.height; y += 7) {
        for (int x = 0; x < shorter.width; x += 5) {
            ASSERT_EQ(shorter.at(x, y), reference.at(x, y)) << x << "," << y;
        }
    }
    label.SetCaption("");
    const testing::Image empty = testing::Grab(label);
    SaveForLooking(empty, "translabel-empty");
    EXPECT_EQ(empty.pixels, reference.pixels);
}

TEST_F(DrawingTest, AnOpaqueLabelFillsInsideItsRaisedEdgeAndPlacesItsText) {
    WindowDef def = SmallWindow("Labels", 320, 320);
    // Blue lies behind the labels, so a label that failed to fill its own area would show blue at
    // the face check below instead of grey.
    def.backColour = Rgb(0, 0, 255);
    // Adds one label of 120 by 90. The reference `d` is taken after push_back and used only within
    // the call, since the next push_back may move the controls.
    const auto label = [&def](const char* name, int top, bool wrap, VertAlign v, const char* text) {
        def.controls.push_back(Make(name, ControlKind::Label, {10, top, 120, 90}));
        ControlDef& d = def.controls.back();
        d.caption = text;
        d.textColour = Rgb(255, 0, 0);
        d.border = Edge::Raised;
        d.wordWrap = wrap;
        d.vertAlign = v;
        d.font = {"微软雅黑", 17, 700, false};
    };
    label("centred", 0, false, VertAlign::Centre, "得分500分得分500分得分500分");
    label("wrapped", 100, true, VertAlign::Centre, "得分500分得分500分得分500分");
    label("bottom", 200, false, VertAlign::Bottom, "得分");
    const Window w = Load(def);
    // Rows of the label that hold text pixels (red-dominated).
    const auto textRows = [&w](const char* name) {
        const testing::Image image = testing::Grab(Control(w.Find(name, ControlKind::Label)));
        std::set<int> rows;
        for (int y = 2; y < image.height - 2; ++y) {
            for (int x = 2; x < image.width - 2; ++x) {
                const std::uint32_t p = image.at(x, y);
                // The grey face and the white highlight have a green part well above 150, so they
                // do not count. The loose limits still let in some of the softened pixels at the
                // rim of the red letters.
                if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 150) rows.insert(y);
            }
        }
        return std::make_pair(image, rows);
    };
    const auto [centred, centredRows] = textRows("centred");
    SaveForLooking(centred, "label-centred");
    EXPECT_EQ(centred.at(0, 0), 0xffe3e3e3u) << "light outer edge";
    EXPECT_EQ(centred.at(119, 89), 0xff696969u) << "dark-shadow outer edge";
    EXPECT_EQ(centred.at(1, 1), 0xffffffffu) << "highlight inner edge";
    EXPECT_EQ(centred.at(5, 5), kFaceArgb) << "button face inside";
    ASSERT_FALSE(centredRows.empty());
    // The label is 90 rows high, so a single centred line of 17-pixel text lies around row 45. The
    // limits of 25 and 65 leave room for font metrics but not for a second line above or below.
    // The set is ordered, so its first and last elements are the top and bottom rows.
    EXPECT_GT(*centredRows.begin(), 25) << "one line, centred";
    EXPECT_LT(*centredRows.rbegin(), 65) << "one line, cut off at the right";

    const auto [wrapped, wrappedRows] = textRows("wrapped");
    ASSERT_FALSE(wrappedRows.empty());
    // This label asks for vertical centring too; wrapping overrides it and the text begins at the
    // top.
    EXPECT_LT(*wrappedRows.begin(), 12) << "wrapped text starts at the top";
    EXPECT_GT(*wrappedRows.rbegin(), 40) << "and takes more than one line";

    const auto [bottom, bottomRows] = textRows("bottom");
    ASSERT_FALSE(bottomRows.empty());
    EXPECT_GT(*bottomRows.begin(), 55);
}

TEST_F(DrawingTest, TheBackgroundPictureIsStretchedOverTheClientAreaOrTheBackColourShows) {
    struct Case {
        const char* what;
        std::string_view picture;
        bool decodes;
    };
    // Begins with the JPEG signature, so it passes for a JPEG at first sight and fails only when
    // decoded.
    const std::string garbage = "\xff\xd8\xff\xe0 not really a JPEG";
    const Case cases[] = {
        {"progressive", resources::main_background_jpg, true},
        {"baseline", resources::welcome_background_jpg, true},
        {"undecodable", garbage, false},
        {"none", {}, false},
    };
    for (const Case& c : cases) {
        WindowDef def = SmallWindow("Back", 1024, 730);
        def.backPicture = c.picture;
        // The distinct back colour tells a fallback from a picture: 10, 20, 30 is 0x0a, 0x14,
        // 0x1e, the one colour expected below.
        def.backColour = c.decodes ? DefaultColour : Rgb(10, 20, 30);
        const Window w = Load(def);
        const testing::Image image = testing::Grab(w);
        ASSERT_EQ(image.width, 1024) << c.what;
        ASSERT_EQ(image.height, 730) << c.what;
        if (!c.decodes) {
            // Collecting the pixels in a set checks the whole area at once: one pixel of another
            // colour would add a second element.
            const std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
            EXPECT_EQ(colours, (std::set<std::uint32_t>{0xff0a141eu})) << c.what;
        } else {
            SaveForLooking(image, std::string("background-") + c.what);
            // The toolkit's own decoder, stretched the same way, agrees pixel for pixel within
            // rounding.
            const QImage expected =
                QImage::fromData(reinterpret_cast<const uchar*>(c.picture.data()),
                                 static_cast<int>(c.picture.size()))
                    .scaled(1024, 730, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(expected.isNull());
            // Four points near the corners, the centre and one more. A picture that was tiled,
            // cropped or kept at its own proportions would differ at some of them as long as its
            // content varies there.
            for (const auto& [x, y] : {std::pair{5, 5}, {1018, 5}, {512, 365}, {5, 724}, {1018, 724}, {300, 600}}) {
                const QColor want = expected.pixelColor(x, y);
                const std::uint32_t got = image.at(x, y);
                // Twelve levels of 255 per channel allow for differences between decoders and
                // scaling methods.
                EXPECT_NEAR(static_cast<int>((got >> 16) & 0xff), want.red(), 12) << c.what << x << "," << y;
                EXPECT_NEAR(static_cast<int>((got >> 8) & 0xff), want.green(), 12) << c.what << x << "," << y;
                EXPECT_NEAR(static_cast<int>(got & 0xff), want.blue(), 12) << c.what << x << "," << y;
            }
        }
        DestroyUnit(w);
    }
}

TEST_F(DrawingTest, DamagedPicturesNeitherCrashNorHang) {
    const std::string_view whole = resources::main_background_jpg;
    // Three cuts: after the first two bytes, after 200 bytes, and halfway through the file.
    std::vector<std::string> damaged = {std::string(whole.substr(0, 2)), std::string(whole.substr(0, 200)),
                                        std::string(whole.substr(0, whole.size() / 2))};
    for (size_t at : {size_t{20}, size_t{400}, whole.size() / 3}) {
        std::string flipped(whole);
        // Inverts 64 bytes in place, so the length stays right while the content is wrong, near
        // the beginning and further in.
        for (size_t i = at; i < at + 64 && i < flipped.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
        damaged.push_back(flipped);
    }
    for (const std::string& bytes : damaged) {
        WindowDef def = SmallWindow("Damaged", 200, 150);
        def.backPicture = bytes;
        def.controls.push_back(Make("button", ControlKind::SuperButton, {10, 10, 105, 32}));
        // The button gets at most 300 bytes; a shorter string is used whole. So both picture
        // paths, background and button, meet broken data in one window.
        def.controls.back().picture = std::string_view(bytes).substr(0, 300);
        const Window w = Load(def);
        // Nothing is asked of the content. That the window can be grabbed at its full width shows
        // that loading and painting came to an end.
        EXPECT_EQ(testing::Grab(w).width, 200);
        DestroyUnit(w);
    }
}

TEST_F(DrawingTest, SuperButtonPicturesDropTheirTopLeftColourAndBadOnesLeaveTheCaption) {
    struct Case {
        const char* what;
        std::string_view picture;
        bool drawn;
    };
    const Case cases[] = {
        {"ico", resources::button_shared_ico, true},
        {"gif", resources::button_stop_draw_gif, true},
        {"broken", "GIF87a broken", false},
    };
    for (const Case& c : cases) {
        WindowDef def = SmallWindow();
        def.controls.push_back(Make("button", ControlKind::SuperButton, {10, 10, 105, 32}));
        def.controls.back().picture = c.picture;
        const Window w = Load(def);
        const testing::Image image = testing::Grab(Control(w.Find("button", ControlKind::SuperButton)));
        SaveForLooking(image, std::string("superbutton-") + c.what);
        std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
        const std::set<std::uint32_t> frame{kFaceArgb, 0xffe3e3e3u, 0xff696969u, 0xffffffffu, 0xffa0a0a0u};
        // Removing the colours of face and edges leaves those that the picture brought in. An
        // empty rest therefore means that no picture was drawn.
        for (const std::uint32_t f : frame) colours.erase(f);
        EXPECT_EQ(!colours.empty(), c.drawn) << c.what;
        if (c.drawn) {
            const QImage source = QImage::fromData(reinterpret_cast<const uchar*>(c.picture.data()),
                                                   static_cast<int>(c.picture.size()));
            ASSERT_FALSE(source.isNull()) << c.what;
            // The top left pixel gives the colour that must vanish. Alpha is forced to full
            // because grabbed pixels are opaque and would otherwise not compare equal.
            const std::uint32_t key = source.pixel(0, 0) | 0xff000000u;
            // If that colour is also one of the frame colours, it was erased from the set above
            // and its absence would prove nothing.
            if (!frame.count(key)) {
                EXPECT_EQ(colours.count(key), 0u) << c.what;
            }
        }
        DestroyUnit(w);
    }
}

// Normal, hovered, held down and focused faces of a super button, driven by toolkit events.
TEST_F(DrawingTest, SuperButtonFacesAndEdgesFollowItsState) {
    WindowDef def = SmallWindow();
    def.controls.push_back(Make("button", ControlKind::SuperButton, {10, 10, 105, 32}));
    def.controls.back().tabStop = true;
    def.controls.push_back(Make("other", ControlKind::SuperButton, {10, 60, 105, 32}));
    def.controls.back().tabStop = true;
    const Window w = Load(def);
    const Control button(w.Find("button", ControlKind::SuperButton));
    auto* widget = static_cast<QWidget*>(button.NativeHandle());
    // Keep the focus elsewhere until the focus case.
    static_cast<QWidget*>(Control(w.Find("other", ControlKind::SuperButton)).NativeHandle())->setFocus();
    const QPointF centre(50, 16);
    // Grabs the button and picks five telling pixels, so one comparison covers edges and face in a
    // given state.
    const auto state = [&](const char* what) {
        const testing::Image image = testing::Grab(button);
        SaveForLooking(image, std::string("superbutton-") + what);
        return std::vector<std::uint32_t>{image.at(0, 0), image.at(1, 1), image.at(104, 31),
                                          image.at(20, 20), image.at(3, 10)};
    };
    using V = std::vector<std::uint32_t>;
    // outer corner, inner corner, far corner, face, 3 px inside the edge
    EXPECT_EQ(state("normal"), (V{0xffe3e3e3u, 0xffffffffu, 0xff696969u, kFaceArgb, kFaceArgb}));

    QEnterEvent enter(centre, centre, widget->mapToGlobal(centre));
    // Events are sent straight to the widget and handled before the call returns, so the next grab
    // sees their effect and the real pointer plays no part.
    QApplication::sendEvent(widget, &enter);
    // The face goes from 0xf0 to 0xff, since 240 + 15 is exactly 255. The edges do not change.
    EXPECT_EQ(state("hover"), (V{0xffe3e3e3u, 0xffffffffu, 0xff696969u, 0xffffffffu, 0xffffffffu}))
        << "the face lightened by 15, as far as 255 allows";

    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, widget->mapToGlobal(centre),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The pointer has not left, so the face stays lightened while the button is held down.
    EXPECT_EQ(state("pressed"), (V{0xffa0a0a0u, 0xffffffffu, 0xffa0a0a0u, 0xffffffffu, 0xffffffffu}))
        << "a single shadow frame";
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, widget->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Release and leave take back the pressed and hovered states; without them the focused face
    // would not be the plain grey checked below.
    QApplication::sendEvent(widget, &release);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);

    widget->setFocus(Qt::TabFocusReason);
    const V focused = state("focused");
    EXPECT_EQ(focused[0], 0xff000000u) << "black outline";
    EXPECT_EQ(focused[3], kFaceArgb);
    // In a dotted line one of two neighbouring pixels is black. Either may be it, so both row 10
    // and row 11 are looked at.
    EXPECT_EQ(focused[4] == 0xff000000u || testing::Grab(button).at(3, 11) == 0xff000000u, true)
        << "dotted focus rectangle 3 px inside";
}

TEST_F(DrawingTest, FacesThatAreNotInstalledMapToInstalledCjkFaces) {
    struct Case {
        const char* face;
        int pixels, weight;
        bool italic;
        QString family;  // empty: the default GUI font's
    };
    // The expected families have to be installed on the machine that runs the test. The last case,
    // with no face and size 0, stands for the default font.
    const Case cases[] = {
        {"微软雅黑", 17, 700, false, "WenQuanYi Micro Hei"},
        {"华文中宋", 96, 700, true, "Noto Serif CJK SC"},
        {"", 0, 400, false, ""},
    };
    for (const Case& c : cases) {
        WindowDef def = SmallWindow();
        def.controls.push_back(Make("label", ControlKind::Label, {0, 0, 10, 10}));
        def.controls.back().font = {c.face, c.pixels, c.weight, c.italic};
        const Window w = Load(def);
        const auto* widget = static_cast<const QWidget*>(
            Control(w.Find("label", ControlKind::Label)).NativeHandle());
        const QFont font = widget->font();
        EXPECT_EQ(font.families().value(0), c.family.isEmpty() ? QApplication::font().family() : c.family)
            << c.face;
        // Qt reports a pixel size of -1 for a font sized in points, so the default font is not
        // asked for one.
        if (c.pixels > 0) {
            EXPECT_EQ(font.pixelSize(), c.pixels) << c.face;
        }
        EXPECT_EQ(font.bold(), c.weight >= 700) << c.face;
        EXPECT_EQ(font.italic(), c.italic) << c.face;
        DestroyUnit(w);
    }
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

// The bounding box and count of the text-coloured pixels of an image.
struct Ink {
    // Starts inverted, with the low sides far beyond the sizes used here and the high sides at -1,
    // so the first pixel found sets all four. An image without ink keeps count 0 and right below
    // left.
    int count = 0, left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
Ink InkOf(const testing::Image& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            // The limits are strict on green and blue: half-covered pixels at the rim of red
            // letters on white have both near 128 and are left out. Small differences in smoothing
            // thus hardly move the box or the count.
            if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// Compares the box before and after it takes the focus, so the text must not jump or change weight
// when someone begins to edit.
TEST_F(DrawingTest, TheDrawBoxDrawsItsTextAsTheLineEditWouldAndLeavesNoTrace) {
    WindowDef w = SmallWindow("Draw", 1024, 730);
    w.controls.push_back(Make("box", ControlKind::EditBox, {9, 131, 998, 339}));
    ControlDef& d = w.controls.back();
    d.caption = "王小明";
    d.font = {"微软雅黑", 227, 700, false};
    d.textColour = Rgb(255, 0, 0);
    d.backColour = Rgb(255, 255, 255);
    d.horzAlign = HorzAlign::Centre;
    d.border = Edge::Sunken;
    const Window window = Load(w);
    EditBox box(window.Find("box", ControlKind::EditBox));

    const Ink cached = InkOf(testing::Grab(box));
    static_cast<QWidget*>(box.NativeHandle())->setFocus();
    // Handles pending events so that the second grab shows the focused state.
    testing::ProcessEvents();
    const Ink edited = InkOf(testing::Grab(box));
    // Without this floor, two empty images would agree and the comparisons below would pass for
    // nothing.
    ASSERT_GT(edited.count, 10000);
    // Allows a difference of two percent in the number of pixels: 1000 for a count of 50000.
    EXPECT_NEAR(cached.count, edited.count, edited.count / 50);
    EXPECT_NEAR(cached.left, edited.left, 3);
    EXPECT_NEAR(cached.right, edited.right, 3);
    EXPECT_NEAR(cached.top, edited.top, 3);
    EXPECT_NEAR(cached.bottom, edited.bottom, 3);

    static_cast<QWidget*>(box.NativeHandle())->clearFocus();
    box.SetContent("李");
    const Ink shorter = InkOf(testing::Grab(box));
    EXPECT_GT(shorter.count, 1000);
    // One character in place of three has to leave less than half the ink; remains of the old name
    // would push the count up.
    EXPECT_LT(shorter.count, cached.count / 2);
    box.SetContent("");
    EXPECT_EQ(InkOf(testing::Grab(box)).count, 0);
}

}  // namespace
}  // namespace rt::test
