#pragma once

class QEvent;
class QKeyEvent;

namespace tracklore {

// Whether a Windows edit field would receive this key as a character
// (WM_CHAR): printable characters, also with Shift or AltGr (Ctrl+Alt),
// Enter, Backspace, Escape, and the Ctrl combinations that make a control
// character. Decided from the key and its modifiers alone, since the text
// that comes with the event differs between platforms: X11 sends "\x7f" with
// Delete and "\t" with Tab, Qt Test sends "a" with Ctrl+A.
bool SendsCharacter(const QKeyEvent &event);

// Whether the event, arriving at a text field, is typing: a key that sends a
// character, or text committed by an input method.
bool IsTyping(const QEvent &event);

} // namespace tracklore
