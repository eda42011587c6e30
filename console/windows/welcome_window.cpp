/*
 * Describes the welcome page, a caption and a start button, and resolves both into typed handles.
 * It is loaded at the end of the main window's start-up, so the main handles already exist when
 * its created handler reads the unit name. Pressing the button shows the competition screen and
 * destroys this window, whose destroyed callback then releases the handles.
 */
#include "windows/welcome_window.h"

#include "resources/pictures.h"
#include "windows/bindings.h"
#include "windows/window_settings.h"

namespace console {

rt::WindowDef WelcomeWindowDefinition(Handlers& h) {
    // Borderless and always on top: it covers the competition screen until "开始".
    rt::WindowDef w = ConsoleWindow("WelcomeWindow", "欢迎页", resources::welcome_background_jpg);
    w.borderStyle = rt::BorderStyle::None;
    w.alwaysOnTop = true;

    rt::ControlDef caption;
    caption.name = "透明标签1";
    caption.kind = rt::ControlKind::TransLabel;
    caption.place = {312, 515, 408, 56};
    // Placeholder only: OnWelcomeWindowCreated replaces it with the unit name plus 专场, so 公司 gives
    // 公司专场.
    caption.caption = "透明标签";
    caption.font = {"微软雅黑", 48, 700, false};
    caption.textColour = rt::Rgb(255, 0, 0);
    caption.horzAlign = rt::HorzAlign::Centre;
    caption.vertAlign = rt::VertAlign::Centre;
    caption.events.push_back(
        Bind(rt::Event::LeftButtonDown, h, &Handlers::OnWelcomeLabelLeftDown));

    rt::ControlDef start;
    start.name = "按钮_开始";
    start.kind = rt::ControlKind::Button;
    start.place = {832, 696, 72, 24};
    start.tabStop = true;
    start.caption = "开始";  // no font of its own: the default GUI font
    start.horzAlign = rt::HorzAlign::Centre;
    start.vertAlign = rt::VertAlign::Centre;
    start.events.push_back(Bind(rt::Event::Clicked, h, &Handlers::OnStartButtonClicked));

    w.controls = {caption, start};
    // The handles must be attached before the created handler, which writes through welcome_
    // without testing it.
    w.created = [&h](const rt::EventArgs& a) {
        h.AttachWelcomeWindow(rt::Window(a.window));
        h.OnWelcomeWindowCreated();
    };
    w.destroyed = [&h] { h.DetachWelcomeWindow(); };
    return w;
}

WelcomeWindowUi::WelcomeWindowUi(rt::Window w)
    : window(w),
      透明标签1(w.Find("透明标签1", rt::ControlKind::TransLabel)),
      按钮_开始(w.Find("按钮_开始", rt::ControlKind::Button)) {}

}  // namespace console
