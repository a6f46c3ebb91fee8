// The entry point of the user-interface tests: a QApplication (widgets) instead of the
// QCoreApplication of the other test programs.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
