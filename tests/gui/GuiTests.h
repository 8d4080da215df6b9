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

inline std::vector<MakeTest> AllGuiTests() {
    return {MakeRulesTest, MakeMainWindowTest, MakePreviewTest, MakeBuildWindowTest};
}

}  // namespace quobel::test
