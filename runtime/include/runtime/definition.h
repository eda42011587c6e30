// Window definitions as plain data: one WindowDef per window, one ControlDef per control,
// listed from the top of the stacking order down. The runtime builds the native window and its
// controls from them; nothing in here includes a toolkit header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// 0x00BBGGRR; DefaultColour means "system button face" as a background and "the picture's
// top-left pixel" as a transparency colour.
using Colour = std::uint32_t;
constexpr Colour DefaultColour = 0xff000000u;
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) {
    return (b << 16) | (g << 8) | r;
}

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Face empty: the system's default GUI font.
struct Font {
    std::string face;
    int pixelHeight = 0;
    int weight = 400;  // 700 = bold
    bool italic = false;
};

enum class ControlKind {
    Label,         // opaque text box
    TransLabel,    // draws only its text over what lies beneath
    SuperButton,   // raised 3-D push button with a 16 x 16 picture and a caption
    Button,        // standard push button
    EditBox,
    ProgressBar,
    Timer,         // non-visual
    DBConnection,  // non-visual, owned by the window's typed handles
    RecordSet,     // non-visual, owned by the window's typed handles
};

enum class HorzAlign { Left, Centre, Right };
enum class VertAlign { Top, Centre, Bottom };
enum class Edge { None, Raised, Sunken };

enum class Event {
    Created,          // window only
    Clicked,          // buttons
    LeftButtonDown,   // labels; x, y, keys
    RightButtonDown,  // labels; x, y, keys
    Tick,             // timers
    Feedback,         // labels; id, arg (hot-key notifications)
};

// Mouse state bits of EventArgs::keys.
constexpr int KeyCtrl = 1, KeyShift = 2, KeyAlt = 4;

struct EventArgs {
    int x = 0, y = 0, keys = 0;  // mouse events
    int id = 0, arg = 0;         // Feedback
    int window = 0;              // Created: the id of the window being created
};

using Handler = std::function<void(const EventArgs&)>;

struct EventBinding {
    Event event;
    Handler handler;
};

struct ControlDef {
    std::string name;
    ControlKind kind = ControlKind::Label;
    Rect place;
    bool visible = true;  // at load
    bool tabStop = false;

    std::string caption;  // Caption, or Content of an edit box
    Font font;
    Colour textColour = 0;
    Colour backColour = DefaultColour;
    HorzAlign horzAlign = HorzAlign::Left;
    VertAlign vertAlign = VertAlign::Centre;
    bool wordWrap = false;
    Edge border = Edge::None;

    // Progress bar.
    int minimum = 0, maximum = 100, position = 0;
    bool vertical = false, smooth = false;

    // Timer.
    int interval = 0;

    // Super button: the encoded 16 x 16 picture (ICO or GIF); its transparency colour.
    std::string_view picture;
    Colour pictureTransparency = DefaultColour;

    std::vector<EventBinding> events;
};

enum class BorderStyle { Fixed, None };
enum class PictureMode { Stretched };

struct WindowDef {
    std::string name;
    std::string title;
    Rect place;  // outer rectangle, frame and title bar included
    BorderStyle borderStyle = BorderStyle::Fixed;
    bool controlBox = true, minBox = true, maxBox = false, movable = true;
    bool dragAnywhere = false, escCloses = true, enterMovesFocus = false;
    bool showInTaskbar = true, alwaysOnTop = false;
    Colour backColour = DefaultColour;
    std::string_view backPicture;  // encoded JPEG, decoded once on first paint
    PictureMode pictureMode = PictureMode::Stretched;
    bool visibleAtLoad = true;
    std::vector<ControlDef> controls;  // top of the stacking order first

    Handler created;                  // runs inside the load call, after every control exists
    std::function<void()> destroyed;  // runs once the window and its controls are gone
};

}  // namespace rt
