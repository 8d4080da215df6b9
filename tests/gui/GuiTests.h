// The window test classes; each file defines the function that makes its class.
#pragma once
#include <QObject>
#include <vector>

namespace quobel::test {

using MakeTest = QObject* (*)();
QObject* MakeRulesTest();
QObject* MakeMainWindowTest();
QObject* MakePreviewTest();
QObject* MakeBuildWindowTest();
QObject* MakeEditorRulesTest();
QObject* MakeOptionsDialogTest();
QObject* MakeWizardTest();
QObject* MakeDialogsTest();
QObject* MakeWindowManagerTest();

inline std::vector<MakeTest> AllGuiTests() {
    return {MakeRulesTest,       MakeMainWindowTest,  MakePreviewTest,
            MakeBuildWindowTest, MakeEditorRulesTest, MakeOptionsDialogTest,
            MakeWizardTest,      MakeDialogsTest,     MakeWindowManagerTest};
}

}  // namespace quobel::test
