// Zoom in, zoom out and the actual size of the page shown (Ctrl++, Ctrl+-, Ctrl+0 and the
// View menu), in the steps browsers use, from a quarter to five times the size.
#pragma once

#include <QObject>

class QAction;
class QWebEngineView;
class QWidget;

namespace qbkview {

class ZoomActions : public QObject {
    Q_OBJECT
  public:
    // The actions work in window even while its menu bar is hidden.
    ZoomActions(QWebEngineView* view, QWidget* window);

    QAction* ZoomIn() const { return zoomIn_; }
    QAction* ZoomOut() const { return zoomOut_; }
    QAction* ZoomReset() const { return zoomReset_; }
    // Sets the factor, held within the steps' range.
    void SetFactor(double factor);
    double Factor() const;
    void SetLanguage(int language);

    static constexpr double kMinimum = 0.25, kMaximum = 5.0;

  Q_SIGNALS:
    void FactorChanged(double factor);

  private:
    void Step(int direction);

    QWebEngineView* view_;
    QAction *zoomIn_, *zoomOut_, *zoomReset_;
};

}  // namespace qbkview
