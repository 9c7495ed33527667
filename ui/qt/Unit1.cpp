#include "Unit1.h"

#include "character_keys.h"
#include "decode.h"
#include "form1.h"
#include "link_label.h"
#include "memo_lines.h"
#include "one_level_undo.h"
#include "website.h"

#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QValidator>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tracklore {

namespace {

QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QPalette::ColorRole ToRole(form::SystemColor color)
{
    switch (color) {
    case form::SystemColor::ButtonFace:
        return QPalette::Button;
    case form::SystemColor::Link:
        return QPalette::Link;
    case form::SystemColor::WindowText:
        break;
    }
    return QPalette::WindowText;
}

QFont ToQFont(const form::Font &font)
{
    // Only the faces this desktop has: fontconfig would otherwise look up each
    // missing one (the Windows faces, on Linux) at start-up, for nothing.
    QStringList families;
    for (std::u16string_view family : font.families) {
        const QString name = ToQString(family);
        if (QFontDatabase::hasFamily(name))
            families.append(name);
    }
    QFont result;
    result.setFamilies(families);
    result.setPixelSize(font.pixelHeight);
    result.setUnderline(font.underline);
    return result;
}

// Name, place, font and focus of one control, as described.
void Describe(QWidget &widget, const form::Control &control)
{
    widget.setObjectName(ToQString(control.name));
    const form::Rect &place = control.place;
    widget.setGeometry(place.left, place.top, place.width, place.height);
    widget.setFont(ToQFont(control.font));
    widget.setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::NoFocus);
}

void DescribeLabel(QLabel &label, const form::Control &control)
{
    Describe(label, control);
    label.setText(ToQString(control.caption));
    label.setTextFormat(Qt::PlainText);
    // A role rather than a colour, so the label follows the desktop's theme.
    label.setForegroundRole(ToRole(control.font.color));
}

void Announce(QWidget &widget, const form::Accessible &accessible)
{
    widget.setAccessibleName(ToQString(accessible.name));
    widget.setAccessibleDescription(ToQString(accessible.description));
}

// A single-line field holds one line. Text pasted with line breaks keeps only
// its first line, as in a native edit field, so that no line break can reach
// the model text and split a result line in two.
class FirstLineOnly final : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        const auto lineBreak = std::find_if(input.cbegin(), input.cend(),
                                            [](QChar c) { return c == u'\n' || c == u'\r'; });
        if (lineBreak != input.cend()) {
            input.truncate(lineBreak - input.cbegin());
            pos = std::min(pos, static_cast<int>(input.size()));
        }
        return Acceptable;
    }
};

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Memo1(new QPlainTextEdit(this)), Edit1(new QLineEdit(this)), RzStatusBar1(new QFrame(this)),
      RzURLLabel1(new LinkLabel(RzStatusBar1)), RzLabel1(new QLabel(this))
{
    setObjectName(ToQString(form::Form1.name));
    setWindowTitle(ToQString(form::Form1.caption));
    setWindowIcon(QIcon(QStringLiteral(":/icons/org.tracklore.Tracklore.png")));
    setFixedSize(form::Form1.clientWidth, form::Form1.clientHeight);
    setBackgroundRole(ToRole(form::Form1.background));
    setAutoFillBackground(true);
    setFont(ToQFont(form::Form1.font));

    DescribeLabel(*RzLabel1, form::RzLabel1);

    Describe(*Edit1, form::Edit1);
    Edit1->setText(ToQString(form::Edit1.caption));
    Announce(*Edit1, form::kEdit1Accessible);
    Edit1->setValidator(new FirstLineOnly(Edit1));
    new OneLevelUndo(*Edit1);
    Edit1->installEventFilter(this);

    Describe(*Memo1, form::Memo1);
    Memo1->setPlainText(ToQString(form::Memo1.caption));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    Announce(*Memo1, form::kMemo1Accessible);

    // A bare panel: no bevels, no border.
    Describe(*RzStatusBar1, form::RzStatusBar1);
    RzStatusBar1->setFrameShape(QFrame::NoFrame);

    DescribeLabel(*RzURLLabel1, form::RzURLLabel1);
    // What it is drawn on, for the contrast of its colour; it paints no
    // background of its own.
    RzURLLabel1->setBackgroundRole(ToRole(form::Form1.background));
    RzURLLabel1->setCursor(Qt::PointingHandCursor);
    Announce(*RzURLLabel1, form::kRzURLLabel1Accessible);
    connect(RzURLLabel1, &LinkLabel::clicked, this, &TForm1::RzURLLabel1Click);

    // Memo1 and Edit1 are the only stops, in that order; the window starts
    // with the first of them, as no other control is named to start with.
    setTabOrder(Memo1, Edit1);
    Memo1->setFocus();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the field applies the key, so the decoding is of the text
    // as it stood before it.
    if (watched == Edit1 && IsTyping(*event))
        Edit1KeyPress();
    return QWidget::eventFilter(watched, event);
}

void TForm1::Edit1KeyPress()
{
    const QString text = Edit1->text();
    MemoLines lines(*Memo1);
    DecodeRun(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                  static_cast<std::size_t>(text.size())),
              lines);
}

void TForm1::RzURLLabel1Click()
{
    // Nothing waits for the browser, and a failure to start one stays silent.
    static_cast<void>(QDesktopServices::openUrl(QUrl(ToQString(kWebsiteUrl))));
}

} // namespace tracklore
