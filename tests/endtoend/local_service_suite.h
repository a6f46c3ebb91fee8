#pragma once
// One local service for all the cases of a test suite between installations: started before the
// suite's first case, ended after its last (each case makes its own installations).

#include "tests/endtoend/local_service_program.h"

#include <QString>
#include <gtest/gtest.h>

class LocalServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FService = new LocalServiceProgram(qEnvironmentVariable("ZR_BUILD_BIN")); }
    static void TearDownTestSuite() {
        delete FService;
        FService = nullptr;
    }
    static LocalServiceProgram& Service() { return *FService; }

private:
    static inline LocalServiceProgram* FService = nullptr;  // suites run one after another
};
