/*
 * Paints the program's picture in a frameless window and takes it down on a timer or at a key or
 * mouse press. ShowSplashScreen makes the splash and keeps it in g_SplashWnd; the timer and
 * PreTranslateSplashMessage both end in Hide, which clears that pointer and leaves the deletion to
 * the event loop. EnableSplashScreen(true) has to come first, because the flag starts false, and
 * SetSplashVersion before the painting if the version is to be seen.
 */
#include "app/splash.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include <string>

namespace morvane {

CSplashWnd* g_SplashWnd = nullptr;
bool g_SplashEnabled = false;

namespace {
std::string g_version;
constexpr int kSplashMilliseconds = 750;
}  // namespace

// A null version is stored as empty, and Picture then leaves the version out of its line.
void SetSplashVersion(const char* version) { g_version = version != nullptr ? version : ""; }

QImage CSplashWnd::Picture()
{
    QImage image(420, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    gradient.setColorAt(1, QColor(0x0b, 0x16, 0x26));
    // A new QImage holds undefined pixels, so the gradient has to cover the whole rectangle.
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xf2, 0xe6, 0xc9));
    QFont title(QStringLiteral("serif"));
    title.setPixelSize(64);
    title.setItalic(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 40, image.width(), 90), Qt::AlignCenter, QStringLiteral("Morvane"));
    QFont small(QStringLiteral("sans"));
    small.setPixelSize(15);
    painter.setFont(small);
    QString line = QStringLiteral("Outline font editor");
    if (!g_version.empty())
        line += QStringLiteral("  ·  version ") + QString::fromStdString(g_version);
    painter.drawText(QRect(0, 140, image.width(), 30), Qt::AlignCenter, line);
    painter.setPen(QPen(QColor(0xf2, 0xe6, 0xc9), 1));
    painter.drawRect(image.rect().adjusted(6, 6, -7, -7));
    return image;
}

CSplashWnd::CSplashWnd(QWidget* parent, bool autoHide)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_autoHide(autoHide)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QImage picture = Picture();
    setFixedSize(picture.size());
    QRect screen = parent != nullptr ? parent->window()->geometry()
                                     : (QGuiApplication::primaryScreen() != nullptr
                                            ? QGuiApplication::primaryScreen()->availableGeometry()
                                            : QRect(0, 0, 800, 600));
    // Both centres are in pixels from the top left: on the 800 by 600 fallback, (399, 299) less
    // (209, 119) puts the window at (190, 180).
    move(screen.center() - rect().center());
    // A coarse timer may fire up to 5 % early; the splash stays its full time.
    if (m_autoHide)
        m_timer = startTimer(kSplashMilliseconds, Qt::PreciseTimer);
    show();
}

CSplashWnd::~CSplashWnd()
{
    // A parent may delete the splash without Hide. The comparison spares a newer splash, which can
    // exist while an old one still waits for its deletion.
    if (g_SplashWnd == this)
        g_SplashWnd = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void CSplashWnd::timerEvent(QTimerEvent*) { Hide(); }

void CSplashWnd::Hide()
{
    // Zero means no timer runs. After an early press the timer must stop, or it could call Hide
    // again before the object is gone.
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
    if (g_SplashWnd == this)
        g_SplashWnd = nullptr;
    hide();
    // Hide may be running inside this object's own timerEvent, so a direct delete would destroy it
    // under its caller.
    deleteLater();
    // What the splash covered is drawn again at once.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != this && top->isVisible())
            top->repaint();
}

void EnableSplashScreen(bool enabled) { g_SplashEnabled = enabled; }

void ShowSplashScreen(QWidget* parent, bool autoHide)
{
    if (!g_SplashEnabled || g_SplashWnd != nullptr)
        return;
    g_SplashWnd = new CSplashWnd(parent, autoHide);
    // Painted here directly, without waiting for the event loop to deliver a paint event.
    g_SplashWnd->repaint();
}

bool PreTranslateSplashMessage(QObject* receiver, QEvent* event)
{
    if (g_SplashWnd == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        // Kept in a local because Hide sets g_SplashWnd to null.
        CSplashWnd* splash = g_SplashWnd;
        auto* widget = qobject_cast<QWidget*>(receiver);
        bool own = widget != nullptr && (widget == splash || splash->isAncestorOf(widget));
        splash->Hide();
        return own;
    }
    default:
        return false;
    }
}

}  // namespace morvane
