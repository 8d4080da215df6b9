// Installing and replacing Qt's catalogue of its own texts.
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "model/Texts.h"

namespace quobel {

QtTranslation::QtTranslation() = default;

QtTranslation::~QtTranslation() {
    // The translator is removed only while the application object still exists, since this
    // destructor may run after it is gone.
    if (translator_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslation::Use(int language) {
    // The old catalogue is removed before it is deleted, so the application never holds a pointer
    // to a destroyed translator.
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Any language other than kGerman leaves no catalogue installed.
    if (language != kGerman) return;
    auto translator = std::make_unique<QTranslator>();
    // translator_ keeps the new catalogue only when both loading and installing succeed; otherwise
    // the local unique_ptr deletes it at the end of the scope.
    if (translator->load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        translator_ = std::move(translator);
}

}  // namespace quobel
