#pragma once
// The splash window: the program's picture, shown while the program starts
// (gone after 750 ms or at the first key or mouse-button press anywhere in
// the program) and again as the About box (gone at a key or a press only).

#include <QWidget>

namespace morvane {

class CSplashWnd : public QWidget {
public:
    // Shown at once, centred, owned by the parent when one is given.
    CSplashWnd(QWidget* parent, bool autoHide);
    ~CSplashWnd() override;

    bool AutoHide() const { return m_autoHide; }
    // Closes the splash (the object goes when control returns to the event
    // loop) and repaints the main window.
    void Hide();
    // The picture shown.
    static QImage Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool m_autoHide;
    int m_timer = 0;
};

// The splash being shown, or null.
extern CSplashWnd* g_SplashWnd;
extern bool g_SplashEnabled;

// The version the picture shows.
void SetSplashVersion(const char* version);
void EnableSplashScreen(bool enabled);
// Nothing while disabled or while a splash is shown.
void ShowSplashScreen(QWidget* parent, bool autoHide);
// Sees every event first: a key or mouse-button press hides the splash; the
// answer is true (consume) only for a press aimed at the splash itself.
bool PreTranslateSplashMessage(QObject* receiver, QEvent* event);

}  // namespace morvane
