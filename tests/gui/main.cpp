// Widget tests: one application object for the whole program, on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MorvApplication.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    morv::TMorvApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    return RUN_ALL_TESTS();
}
