#pragma once

// The main window's form description: captions, places, sizes, fonts and tab
// order. Both front-ends build their window from this and nothing else, so
// the layout is written once. Pixels are at 96 dots per inch; font heights
// are character heights in pixels.

#include <array>
#include <span>
#include <string_view>

namespace tracklore::form {

struct Rect {
    int left, top, width, height;
};

// Colours the desktop theme provides, rather than fixed values. Link is the
// theme's colour for links where it reads at 4.5:1 on the form's background,
// and otherwise the nearest colour towards WindowText that does
// (text_contrast.h): themes leave links unreadable as often as not.
enum class SystemColor { ButtonFace, WindowText, Link };

struct Font {
    // In order of preference: the face the window was designed with, then
    // faces that draw Simplified Chinese well where that one is missing.
    std::span<const std::u16string_view> families;
    int pixelHeight;
    bool underline = false;
    SystemColor color = SystemColor::WindowText;
};

inline constexpr std::array<std::u16string_view, 5> kSongTi{
    u"宋体", u"SimSun", u"WenQuanYi Micro Hei", u"Noto Sans CJK SC", u"Droid Sans Fallback"};
inline constexpr std::array<std::u16string_view, 5> kYaHei{
    u"微软雅黑", u"Microsoft YaHei", u"WenQuanYi Micro Hei", u"Noto Sans CJK SC",
    u"Droid Sans Fallback"};
inline constexpr std::array<std::u16string_view, 4> kTahoma{
    u"Tahoma", u"WenQuanYi Micro Hei", u"Noto Sans CJK SC", u"Droid Sans Fallback"};

struct Window {
    std::u16string_view name;
    std::u16string_view caption;
    int clientWidth, clientHeight; // fixed: the window cannot be resized
    SystemColor background;
    Font font;
};

inline constexpr Window Form1{u"Form1", u"Tracklore", 501, 442, SystemColor::ButtonFace,
                              Font{kSongTi, 12}};

// Where a control sits when the window is laid out.
enum class Dock { None, Bottom };

struct Control {
    std::u16string_view name;
    Rect place; // within the window, or within the status bar for the link
    std::u16string_view caption;
    Font font;
    int tabOrder; // -1: has no place in the tab order
    bool tabStop; // whether Tab and Shift+Tab stop on it
    Dock dock = Dock::None;
};

inline constexpr Control RzLabel1{u"RzLabel1", {8, 8, 84, 12}, u"输入硬盘型号：", Form1.font, -1, false};

// Entering it by keyboard selects its whole text.
inline constexpr Control Edit1{u"Edit1", {8, 24, 485, 70}, u"", Font{kYaHei, 48}, 1, true};

// The result area: editable, no scroll bars, long lines wrap.
inline constexpr Control Memo1{u"Memo1", {0, 112, 501, 311}, u"", Font{kYaHei, 20}, 0,
                               true, Dock::Bottom};

// No bevels and no border. It keeps its place in the tab order but, being a
// plain panel, takes no focus.
inline constexpr Control RzStatusBar1{u"RzStatusBar1", {0, 423, 501, 19}, u"", Form1.font, 2,
                                      false, Dock::Bottom};

// A hyperlink label inside the status bar, with a hand cursor; one colour
// whether visited or not.
inline constexpr Control RzURLLabel1{u"RzURLLabel1",
                                     {416, 3, 72, 13},
                                     u"访问官方网站",
                                     Font{kTahoma, 11, true, SystemColor::Link},
                                     -1,
                                     false};

// Every control of Form1; RzURLLabel1's place is within RzStatusBar1.
inline constexpr std::array<const Control *, 5> kForm1Controls{&RzLabel1, &Edit1, &Memo1,
                                                               &RzStatusBar1, &RzURLLabel1};

// What a screen reader announces for the controls a user works with.
struct Accessible {
    std::u16string_view name;
    std::u16string_view description;
};

inline constexpr Accessible kEdit1Accessible{u"硬盘型号",
                                             u"在此输入硬盘型号，下方随即列出型号各部分的含义"};
inline constexpr Accessible kMemo1Accessible{u"解读结果", u"所输入硬盘型号各部分的含义，每行一项"};
inline constexpr Accessible kRzURLLabel1Accessible{u"访问官方网站", u"在默认浏览器中打开官方网站"};

} // namespace tracklore::form
