// What the editor tests share: clicks and keys as a person gives them, widgets found by
// name, and scripts that answer a modal window while it runs.
#pragma once
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace quobel::test {

template <typename T>
T* Find(QWidget* window, const char* name) {
    T* w = window->findChild<T*>(name);
    if (!w) qFatal("no widget %s", name);
    return w;
}

// A click where a person clicks: on the box of a check box or radio button, in the middle
// of anything else.
inline void Click(QWidget* w) {
    const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                      box ? QPoint(6, w->height() / 2) : w->rect().center());
}

inline void ClickTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Brings the tab that holds w to the front.
inline void ClickTabOf(QTabWidget* tabs, QWidget* w) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w)) ClickTab(tabs, i);
}

// The first of the named widgets below container that is hidden, lower than it asks to be,
// not below the one before it or not wholly inside container; "" when all are laid out whole.
inline QString FirstCrampedWidget(QWidget* container, std::initializer_list<const char*> names) {
    int previousBottom = -1;
    for (const char* name : names) {
        auto* w = Find<QWidget>(container, name);
        const QRect r(w->mapTo(container, QPoint(0, 0)), w->size());
        const int wanted =
            w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        if (!w->isVisible() || r.height() < wanted || r.top() <= previousBottom ||
            !container->rect().contains(r))
            return name;
        previousBottom = r.bottom();
    }
    return QString();
}

// Runs script on the next modal window of type T once it is open.
template <typename T>
void WhenModal(std::function<void(T*)> script) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, script, ticks] {
        if (++*ticks > 1000) {  // never opened: give up instead of acting on a later window
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            script(w);
        }
    });
    timer->start();
}

}  // namespace quobel::test
