// The build window: output file, current file and output size while a build runs; Cancel,
// Esc and closing ask the build to stop; a finished build offers Execute, Finished and the
// file list (Ctrl+L), and lists the files it packed from outside the start page's folder.
// It is also the build's host: Pump lets the window's events run at
// most every 15 ms, so a large build stays responsive and cancels at once.
#pragma once
#include <QDialog>
#include <chrono>
#include <functional>
#include <memory>

#include "build/Build.h"
#include "build/BuildHost.h"
#include "platform/Messages.h"

class QLabel;
class QListWidget;
class QToolButton;
class QGroupBox;

namespace quobel {

class Shell;

// The messages of a running build, each followed by the build window coming back on top
// with the focus: a question's box takes both away, and only the build window can go on.
class FrontMessages : public Messages {
  public:
    FrontMessages(Messages& inner, std::function<void()> after)
        : inner_(inner), after_(std::move(after)) {}
    MessageAnswer Show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override;

  private:
    Messages& inner_;
    std::function<void()> after_;
};

class TfrmErstellen : public QDialog, public BuildHost {
    Q_OBJECT
  public:
    TfrmErstellen(ProjectSettings& settings, BuildContext& context, Shell& shell,
                  std::function<bool()> terminating, QWidget* parent = nullptr);
    ~TfrmErstellen() override;

    // Runs the build; returns when it has ended. A finished interactive build leaves the
    // window open for Execute and Finished.
    BuildResult BuildOutput();
    // Shows the window above owner (kept above it by the window manager) with the focus.
    void ShowAbove(QWidget* owner);
    void BringToFront();
    bool Running() const { return running_; }
    const Build& CurrentBuild() const { return *build_; }

    // BuildHost.
    void Pump() override;
    bool Terminating() override { return terminating_(); }
    void ShowOutputFile(const std::string& path) override;
    void ShowCurrentFile(const std::string& path) override;
    void ShowOutputSize(const std::string& text) override;
    void ShowFinished(const std::string& text) override;
    void CloseWindow() override;
    void SetBusy(bool busy) override;

    void InitSprache();
    void sbAbbruchClick();
    void sbAusfuehrenClick();
    void sbFertigClick();

    QLabel* pnlAusgabedatei = nullptr;
    QLabel* pnlAktuelleDatei = nullptr;
    QLabel* pnlGroesse = nullptr;
    QToolButton* sbFertig = nullptr;
    QToolButton* sbAusfuehren = nullptr;
    QToolButton* sbAbbruch = nullptr;

  Q_SIGNALS:
    void closed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void ShowFileList();
    // After a finished build: the files from outside the start page's folder, listed below
    // the build's panels (the window grows for them); nothing when there are none.
    void ShowOutsideFiles();
    ProjectSettings& settings_;
    BuildContext& context_;
    FrontMessages frontMessages_;
    BuildContext buildContext_;  // context_ with frontMessages_
    Shell& shell_;
    std::function<bool()> terminating_;
    std::unique_ptr<Build> build_;
    QGroupBox* gbErstellen = nullptr;
    QLabel* lblAusgabedatei = nullptr;
    QLabel* lblAktuelleDatei = nullptr;
    QLabel* lblGroesse = nullptr;
    QLabel* lblAussen = nullptr;
    QListWidget* lstAussen = nullptr;
    bool running_ = false;
    bool busy_ = false;
    std::chrono::steady_clock::time_point lastPump_{};
};

}  // namespace quobel
