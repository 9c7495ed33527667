#include "title_bar.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QIconEngine>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace tracklore {

namespace {

// The height of the bar and the size of its buttons at 96 dpi, as in Qt's
// own title bar on Wayland.
constexpr int kBarHeight = 30;
constexpr int kButtonSize = 24;

// Whether the Wayland compositor named by the environment offers
// server-side decorations (zxdg_decoration_manager_v1), asked on a
// connection of our own before Qt shows any window.
bool CompositorOffersDecorations()
{
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        return true; // Qt will fail to connect as well; leave it to Qt
    bool offered = false;
    static constexpr wl_registry_listener kListener = {
        [](void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

enum class Glyph { Minimise, Close };

// The two buttons' marks, as Windows and Qt's own title bar draw them: a
// line and a cross, in the bar's text colour. Drawn afresh at each paint, so
// that they follow the window to a screen of another scale and the bar's
// palette when it changes, as Qt's own icons from the style would.
class MarkEngine final : public QIconEngine {
  public:
    MarkEngine(Glyph glyph, const QWidget &bar) : glyph_(glyph), bar_(&bar) {}

    QIconEngine *clone() const override { return new MarkEngine(*this); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        if (bar_ == nullptr)
            return;
        const QPalette::ColorGroup group =
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The marks are drawn on a 16 x 16 grid, scaled to the pixels asked for.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        painter->setPen(QPen(bar_->palette().color(group, QPalette::WindowText), 1.5));
        switch (glyph_) {
        case Glyph::Minimise:
            painter->drawLine(QPointF(3.5, 11.5), QPointF(12.5, 11.5));
            break;
        case Glyph::Close:
            painter->drawLine(QPointF(4, 4), QPointF(12, 12));
            painter->drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

  private:
    Glyph glyph_;
    QPointer<const QWidget> bar_;
};

QIcon Mark(Glyph glyph, const QWidget &bar)
{
    return QIcon(new MarkEngine(glyph, bar));
}

QToolButton *Button(QWidget &parent, const QIcon &icon, const QString &name)
{
    auto *button = new QToolButton(&parent);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    // The form's two tab stops stay the only ones.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

} // namespace

bool QtWouldDrawTitleBar()
{
    // "wayland", or one of its variants such as "wayland-egl".
    return QGuiApplication::platformName().startsWith(u"wayland") && !CompositorOffersDecorations();
}

TitleBar::TitleBar(QWidget &window) : QWidget(&window), systemMenu_(new QMenu(this))
{
    setFixedHeight(kBarHeight);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    QAction *minimise = systemMenu_->addAction(QStringLiteral("最小化(&N)"));
    connect(minimise, &QAction::triggered, &window, &QWidget::showMinimized);
    systemMenu_->addSeparator();
    QAction *close = systemMenu_->addAction(QStringLiteral("关闭(&C)"));
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(close, &QAction::triggered, &window, &QWidget::close);

    QToolButton *icon = Button(*this, window.windowIcon(), QStringLiteral("系统菜单"));
    icon->setIconSize(QSize(kButtonSize - 2, kButtonSize - 2));
    connect(icon, &QToolButton::pressed, this,
            [this, icon] { systemMenu_->popup(icon->mapToGlobal(QPoint(0, icon->height()))); });

    auto *caption = new QLabel(window.windowTitle(), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setTextFormat(Qt::PlainText);

    QToolButton *minimiseButton =
        Button(*this, Mark(Glyph::Minimise, *this), QStringLiteral("最小化"));
    connect(minimiseButton, &QToolButton::clicked, &window, &QWidget::showMinimized);
    QToolButton *closeButton = Button(*this, Mark(Glyph::Close, *this), QStringLiteral("关闭"));
    connect(closeButton, &QToolButton::clicked, &window, &QWidget::close);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    row->addWidget(icon);
    // As wide as the buttons on the right, so that the caption is centred.
    row->addSpacing(kButtonSize + row->spacing());
    row->addWidget(caption, 1);
    row->addWidget(minimiseButton);
    row->addWidget(closeButton);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        window()->windowHandle()->startSystemMove();
    } else if (event->button() == Qt::RightButton) {
        systemMenu_->popup(event->globalPosition().toPoint());
    }
    event->accept();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A fixed-size window has nothing to maximise: as on Windows, a double
    // click on its title bar does nothing.
    event->accept();
}

TitledWindow::TitledWindow(QWidget &form)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form)
{
    setWindowTitle(form.windowTitle());
    setWindowIcon(form.windowIcon());
    // The focus starts where the form puts it.
    QWidget *first = form_.focusWidget();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(*this));
    form_.setParent(this, Qt::Widget);
    column->addWidget(&form_);
    setFixedSize(form_.width(), kBarHeight + form_.height());
    if (first != nullptr)
        first->setFocus();
}

TitledWindow::~TitledWindow()
{
    form_.hide();
    form_.setParent(nullptr);
}

} // namespace tracklore
