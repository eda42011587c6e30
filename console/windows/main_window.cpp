/*
 * Describes the competition screen as a table of control rows, then resolves the created controls
 * into typed handles. Helpers fill in the settings that rows of one kind share, and rows with
 * behaviour carry bindings that call into Handlers. Building the table only captures h and calls
 * nothing on it, which matters because the console passes itself in from its own constructor. When
 * the window exists, the created callback attaches the handles and then runs the start-up handler;
 * the destroyed callback drops them. Names join the two halves, so a control is renamed in the
 * table and in MainWindowUi together.
 */
#include "windows/main_window.h"

#include <utility>

#include "resources/pictures.h"
#include "windows/bindings.h"
#include "windows/window_settings.h"

namespace console {
namespace {

using rt::ControlDef;
using rt::ControlKind;
using rt::Event;
using rt::Font;
using rt::HorzAlign;
using rt::Rect;

const rt::Colour kRed = rt::Rgb(255, 0, 0);
const rt::Colour kWhite = rt::Rgb(255, 255, 255);
const rt::Colour kBlack = rt::Rgb(0, 0, 0);

Font Yahei(int pixels) { return {"微软雅黑", pixels, 700, false}; }

// The ten super buttons share every setting but caption, picture and handler.
ControlDef SuperButton(const char* name, Rect place, const char* caption,
                       std::string_view picture, rt::EventBinding clicked) {
    // Fields not assigned here keep the defaults of ControlDef; the other helpers work the same
    // way, so a setting missing from a helper is a default and not an oversight of the row.
    ControlDef d;
    d.name = name;
    d.kind = ControlKind::SuperButton;
    d.place = place;
    d.tabStop = true;
    d.caption = caption;
    d.font = Yahei(19);
    d.picture = picture;
    d.pictureTransparency = rt::DefaultColour;
    d.events.push_back(std::move(clicked));
    return d;
}

// Score labels and the seconds label: opaque raised boxes with red text.
ControlDef Label(const char* name, Rect place, const char* caption, int fontPixels,
                 HorzAlign align, std::vector<rt::EventBinding> events) {
    // The events come as a whole list because the number differs by row: a score label binds two
    // mouse presses, 标签_读秒 a single feedback event.
    ControlDef d;
    d.name = name;
    d.kind = ControlKind::Label;
    d.place = place;
    d.caption = caption;
    d.font = Yahei(fontPixels);
    d.textColour = kRed;
    d.backColour = rt::DefaultColour;
    d.horzAlign = align;
    d.vertAlign = rt::VertAlign::Centre;
    d.border = rt::Edge::Raised;
    d.events = std::move(events);
    return d;
}

// The handler for the left press comes first, then the one for the right. Both have the same type,
// so swapping them compiles and turns adding points into taking them away. The 500 in the caption
// has to agree with the start position in ScoreBar, because AdjustTeamScore rewrites the label
// from the bar only on a press: 500 on the bar and a left press give 510.
ControlDef ScoreLabel(const char* name, Rect place, Handlers& h, MouseHandler left,
                      MouseHandler right) {
    return Label(name, place, "得分500分", 17, HorzAlign::Centre,
                 {Bind(Event::LeftButtonDown, h, left), Bind(Event::RightButtonDown, h, right)});
}

// Takes a complete Font, unlike Label, since 标题_周次 uses another typeface. It has no events
// parameter: these texts are only written to by the handlers. 标签_单位 is also read, as its caption
// supplies the unit name on the welcome page.
ControlDef TransLabel(const char* name, Rect place, const char* caption, Font font,
                      rt::Colour colour, bool wordWrap) {
    ControlDef d;
    d.name = name;
    d.kind = ControlKind::TransLabel;
    d.place = place;
    d.caption = caption;
    d.font = std::move(font);
    d.textColour = colour;
    d.horzAlign = HorzAlign::Left;
    d.vertAlign = rt::VertAlign::Centre;
    d.wordWrap = wordWrap;
    return d;
}

// The lower end is fixed at 0; the caller chooses direction, upper end and start position.
ControlDef Bar(const char* name, Rect place, bool vertical, int maximum, int position) {
    ControlDef d;
    d.name = name;
    d.kind = ControlKind::ProgressBar;
    d.place = place;
    d.border = rt::Edge::Raised;
    d.smooth = true;
    d.vertical = vertical;
    d.minimum = 0;
    d.maximum = maximum;
    d.position = position;
    return d;
}

// A team's score is stored nowhere but in this bar's position, so the start position is also the
// start score. With 500 out of 1000 each team begins with a half-filled bar.
ControlDef ScoreBar(const char* name, Rect place) { return Bar(name, place, true, 1000, 500); }

// Binds the tick handler but sets no period: the interval is 0 here, so a working period has to be
// assigned at run time. The place has no visible effect, as the control is hidden.
ControlDef Timer(const char* name, Rect place, rt::EventBinding tick) {
    ControlDef d;
    d.name = name;
    d.kind = ControlKind::Timer;
    d.place = place;
    d.visible = false;
    d.interval = 0;
    d.events.push_back(std::move(tick));
    return d;
}

// For rows that have no picture on screen and raise no events; only the name and kind matter,
// because MainWindowUi looks them up.
ControlDef NonVisual(const char* name, ControlKind kind, Rect place) {
    ControlDef d;
    d.name = name;
    d.kind = kind;
    d.place = place;
    d.visible = false;
    return d;
}

// Hidden at first. When shown it spans y 131 to 470 and so lies over 标签_题干 (140 to 396) and 标签_答案
// (412 to 464), which works because its row stands before theirs in the stacking order. It ends
// just above 进度条 at 472. Four full-width characters at 227 pixels take about 908 of its 998 pixels
// of width.
ControlDef DrawBox() {
    ControlDef d;
    d.name = "编辑框_抽观众";
    d.kind = ControlKind::EditBox;
    d.place = {9, 131, 998, 339};
    d.visible = false;
    d.tabStop = true;
    d.caption = "抽取员工";
    d.font = Yahei(227);
    d.textColour = kRed;
    d.backColour = kWhite;
    d.horzAlign = HorzAlign::Centre;
    d.border = rt::Edge::Sunken;
    return d;
}

}  // namespace

// Row order decides what covers what where places overlap. 进度条 spans y 472 to 520 and crosses the
// score bars, which run from 471 to 621, so it is listed before them. Each score label starts at
// 619, two pixels inside its bar, and also precedes it. Moving a row can therefore hide part of
// another control.
rt::WindowDef MainWindowDefinition(Handlers& h) {
    using H = Handlers;
    namespace pic = resources;
    rt::WindowDef w = ConsoleWindow("MainWindow", "公司培训期间知识竞赛", pic::main_background_jpg);
    // ConsoleWindow leaves the border style and the stacking flag unset, since these are where the
    // two windows differ.
    w.borderStyle = rt::BorderStyle::Fixed;
    w.alwaysOnTop = false;

    // From the top of the stacking order down.
    w.controls = {
        SuperButton("按钮_风险题", {888, 521, 105, 32}, "风险题", pic::button_shared_ico,
                    Bind(Event::Clicked, h, &H::OnRiskQuestionButtonClicked)),
        SuperButton("按钮_加赛题", {781, 521, 105, 32}, "加赛题", pic::button_shared_ico,
                    Bind(Event::Clicked, h, &H::OnExtraQuestionButtonClicked)),
        ScoreLabel("标签_1", {143, 619, 96, 32}, h, &H::OnTeam1LabelLeftDown,
                   &H::OnTeam1LabelRightDown),
        ScoreLabel("标签_2", {270, 619, 96, 32}, h, &H::OnTeam2LabelLeftDown,
                   &H::OnTeam2LabelRightDown),
        DrawBox(),
        TransLabel("标签_答案", {115, 412, 882, 52}, "", Yahei(32), kBlack, true),
        Timer("时钟_抽奖", {320, 0, 32, 32}, Bind(Event::Tick, h, &H::OnDrawTimerTick)),
        NonVisual("记录集观众", ControlKind::RecordSet, {280, 0, 26, 26}),
        TransLabel("标签_单位", {198, 41, 136, 48}, "公司", Yahei(40), kWhite, false),
        SuperButton("按钮_停止抽奖", {889, 585, 105, 32}, "停止抽取", pic::button_stop_draw_gif,
                    Bind(Event::Clicked, h, &H::OnStopDrawButtonClicked)),
        SuperButton("按钮_继续读秒", {781, 652, 105, 32}, "继续计时", pic::button_resume_ico,
                    Bind(Event::Clicked, h, &H::OnResumeCountdownButtonClicked)),
        SuperButton("按钮_继续答题", {890, 618, 105, 32}, "抽后答题",
                    pic::button_continue_answer_gif,
                    Bind(Event::Clicked, h, &H::OnContinueAnswerButtonClicked)),
        SuperButton("按钮_暂停", {890, 652, 105, 32}, "暂停计时", pic::button_pause_ico,
                    Bind(Event::Clicked, h, &H::OnPauseButtonClicked)),
        Timer("时钟_读秒", {16, 592, 40, 40}, Bind(Event::Tick, h, &H::OnCountdownTimerTick)),
        SuperButton("按钮_答案", {781, 586, 105, 32}, "答  案", pic::button_shared_ico,
                    Bind(Event::Clicked, h, &H::OnAnswerButtonClicked)),
        NonVisual("记录集试题", ControlKind::RecordSet, {240, 0, 26, 26}),
        NonVisual("数据库连接", ControlKind::DBConnection, {208, 0, 26, 26}),
        SuperButton("按钮_上一题", {781, 554, 105, 32}, "上一题", pic::button_shared_ico,
                    Bind(Event::Clicked, h, &H::OnPreviousQuestionButtonClicked)),
        SuperButton("按钮_下一题", {781, 619, 105, 32}, "下一题", pic::button_next_ico,
                    Bind(Event::Clicked, h, &H::OnNextQuestionButtonClicked)),
        TransLabel("标题_周次", {364, 8, 75, 84}, "1", {"华文中宋", 96, 700, true}, kRed, false),
        SuperButton("按钮_抽观众", {889, 553, 105, 32}, "抽取员工", pic::button_draw_ico,
                    Bind(Event::Clicked, h, &H::OnDrawEmployeeButtonClicked)),
        Bar("进度条", {84, 472, 912, 48}, false, 30, 50),
        ScoreLabel("标签_5", {654, 619, 96, 32}, h, &H::OnTeam5LabelLeftDown,
                   &H::OnTeam5LabelRightDown),
        ScoreBar("进度条5", {654, 471, 96, 150}),
        ScoreLabel("标签_4", {528, 619, 96, 32}, h, &H::OnTeam4LabelLeftDown,
                   &H::OnTeam4LabelRightDown),
        ScoreBar("进度条4", {528, 471, 96, 150}),
        ScoreLabel("标签_3", {400, 619, 96, 32}, h, &H::OnTeam3LabelLeftDown,
                   &H::OnTeam3LabelRightDown),
        ScoreBar("进度条3", {400, 471, 96, 150}),
        ScoreBar("进度条2", {270, 471, 96, 150}),
        ScoreBar("进度条1", {143, 471, 96, 150}),
        Label("标签_读秒", {16, 472, 70, 48}, "19", 45, HorzAlign::Left,
              {Bind(Event::Feedback, h, &H::OnCountdownLabelFeedback)}),
        TransLabel("标签_答题人", {835, 56, 184, 40}, "一组第一位", Yahei(29), kBlack, true),
        TransLabel("标签_赛程", {834, 14, 185, 40}, "第一轮必答", Yahei(29), kBlack, true),
        TransLabel("标签_题干", {117, 140, 853, 256}, "", Yahei(32), kBlack, true),
    };

    // Attaching has to come first: OnMainWindowCreated dereferences the handles object in its
    // opening line.
    w.created = [&h](const rt::EventArgs& a) {
        h.AttachMainWindow(rt::Window(a.window));
        h.OnMainWindowCreated();
    };
    // Dropping the handles also destroys the connection and both record sets, so a handler that
    // may run afterwards must test main_ before using it.
    w.destroyed = [&h] { h.DetachMainWindow(); };
    return w;
}

// Each handle is found under its own member's name, so the two cannot drift apart.
#define HANDLE(member, Type) member(rt::Type(w.Find(#member, ControlKind::Type)))
// HANDLE turns the member's name into the lookup text and uses Type twice, as the control kind and
// as the handle class, so both must be spelled alike. The database members are absent from the
// list and are default-constructed, unconnected until OnMainWindowCreated opens them.
MainWindowUi::MainWindowUi(rt::Window w)
    : window(w),
      HANDLE(按钮_风险题, SuperButton), HANDLE(按钮_加赛题, SuperButton),
      HANDLE(按钮_停止抽奖, SuperButton), HANDLE(按钮_继续读秒, SuperButton),
      HANDLE(按钮_继续答题, SuperButton), HANDLE(按钮_暂停, SuperButton),
      HANDLE(按钮_答案, SuperButton), HANDLE(按钮_上一题, SuperButton),
      HANDLE(按钮_下一题, SuperButton), HANDLE(按钮_抽观众, SuperButton),
      HANDLE(标签_1, Label), HANDLE(标签_2, Label), HANDLE(标签_3, Label), HANDLE(标签_4, Label),
      HANDLE(标签_5, Label), HANDLE(标签_读秒, Label),
      HANDLE(标签_答案, TransLabel), HANDLE(标签_单位, TransLabel), HANDLE(标题_周次, TransLabel),
      HANDLE(标签_答题人, TransLabel), HANDLE(标签_赛程, TransLabel), HANDLE(标签_题干, TransLabel),
      HANDLE(编辑框_抽观众, EditBox),
      HANDLE(时钟_抽奖, Timer), HANDLE(时钟_读秒, Timer),
      HANDLE(进度条, ProgressBar), HANDLE(进度条1, ProgressBar), HANDLE(进度条2, ProgressBar),
      HANDLE(进度条3, ProgressBar), HANDLE(进度条4, ProgressBar), HANDLE(进度条5, ProgressBar) {
#undef HANDLE
    // The non-visual database controls exist in the table so the layout reads as designed;
    // their objects are the members above.
    w.Find("数据库连接", ControlKind::DBConnection);
    // The results of these lookups are dropped; a record set gets its data through SetConnection
    // and an open call, not through the window.
    w.Find("记录集试题", ControlKind::RecordSet);
    w.Find("记录集观众", ControlKind::RecordSet);
}

}  // namespace console
