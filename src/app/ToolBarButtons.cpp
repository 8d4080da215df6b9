// Making and fitting the toolbar's buttons, and the menus' keys.
#include "app/ToolBarButtons.h"

#include <QAction>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace quobel {

namespace {

// Some icon themes bring no disabled form and Qt then paints a disabled button's icon in
// full colour: the grey one is made here from the normal one.
QIcon GreyableIcon(QWidget* widget, QStyle::StandardPixmap which) {
    QStyle* style = widget->style();
    const QIcon themed = style->standardIcon(which);
    QIcon icon;
    for (int size : {16, 32}) {
        const QPixmap normal = themed.pixmap(size, size);
        icon.addPixmap(normal, QIcon::Normal);
        QStyleOption option;
        option.initFrom(widget);
        icon.addPixmap(style->generatedIconPixmap(QIcon::Disabled, normal, &option),
                       QIcon::Disabled);
    }
    return icon;
}

}  // namespace

QToolButton* AddToolButton(QToolBar* bar, const char* name, QStyle::StandardPixmap icon,
                           std::function<void()> onClick) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFixedWidth(67);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(GreyableIcon(bar, icon));
    if (onClick) QObject::connect(b, &QToolButton::clicked, bar, std::move(onClick));
    bar->addWidget(b);
    return b;
}

void FitToolButtons(QToolBar* bar) {
    // Labels differ in length and height between the languages ("Öffnen", "Über").
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
        if (b->objectName().isEmpty()) continue;  // the toolbar's own extension button
        b->setToolTip(b->text().remove('&'));
        b->setMinimumHeight(0);
        b->setFixedWidth(std::max(67, b->sizeHint().width()));
    }
    bar->updateGeometry();
}

void AddMnemonics(const QList<QAction*>& entries) {
    QString used;
    for (QAction* a : entries) {
        if (a->isSeparator() || a->text().contains('&')) continue;
        const QString text = a->text();
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!c.isLetter() || used.contains(c)) continue;
            used += c;
            a->setText(text.left(i) + '&' + text.mid(i));
            break;
        }
    }
}

}  // namespace quobel
