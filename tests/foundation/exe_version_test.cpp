#include "foundation/exe_version.h"

#include "foundation/program_version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

VersionBlock Block(std::array<uint16_t, 4> file, std::array<uint16_t, 4> product) {
    VersionBlock block;
    block.fileVersion = file;
    block.productVersion = product;
    return block;
}

QString BuiltProgram(const char* name) { return qEnvironmentVariable("ZR_BUILD_BIN") + QLatin1Char('/') + QLatin1String(name); }

TEST(ExeVersion, TheVersionIntegerJoinsPaddedParts) {
    struct Case {
        uint32_t major, minor, release, build;
        int32_t number;
    } cases[] = {
        {4, 3, 1, 2, 40301002},
        {4, 7, 4, 5, 40704005},
        {4, 8, 0, 1, 40800001},
        {0, 0, 0, 0, 0},
        {10, 0, 0, 0, 100000000},
        {22, 0, 0, 0, 220000000},
        // A part wider than its field keeps its digits.
        {4, 123, 4, 5, 412304005},
        {4, 7, 4, 1234, 407041234},
        {4, 7, 4, 12345, 0},
        // Texts above 2147483647 give 0.
        {21, 47, 48, 3647, 2147483647},
        {21, 47, 48, 3648, 0},
        {215, 0, 0, 0, 0},
        {65535, 65535, 65535, 65535, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionNumberFromParts(c.major, c.minor, c.release, c.build), c.number)
            << c.major << "." << c.minor << "." << c.release << "." << c.build;
}

TEST(ExeVersion, TheShortFormMasksTheProductLowHalfWith16) {
    struct Case {
        VersionBlock block;
        int32_t number;
    } cases[] = {
        {Block({4, 7, 4, 5}, {4, 7, 4, 5}), 470},
        {Block({4, 7, 4, 5}, {4, 7, 4, 16}), 4716},
        {Block({4, 7, 4, 5}, {4, 7, 4, 17}), 4716},
        {Block({4, 7, 4, 5}, {4, 7, 4, 15}), 470},
        // The file version's major with the product version's minor.
        {Block({3, 9, 0, 0}, {4, 2, 0, 0}), 320},
        {Block({0, 0, 0, 0}, {0, 0, 0, 0}), 0},
        {Block({65535, 0, 0, 0}, {0, 65535, 0, 16}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortVersionNumber(c.block), c.number);
}

TEST(ExeVersion, TheMainProgramReadsBackAboveTheCurrentCommandForms) {
    const QString program = BuiltProgram("ZandrexRemote");
    EXPECT_GT(PF_GetVersionNumber(program), 40704005);
    EXPECT_EQ(PF_GetVersionNumber(program), VersionNumberFromParts(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild));
    EXPECT_EQ(PF_GetVersionString(program), QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRelease));
    EXPECT_EQ(PF_GetBuildNumber(program), QString::number(kVersionBuild));
    const CT_ProgramVersionInfo info = PF_GetProgramVersionInfo(program);
    EXPECT_EQ(std::tuple(info.Major, info.Minor, info.Release, info.Build),
              std::tuple(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild));
    EXPECT_GE(PF_GetExeVersionInt(program), 400);

    const CT_ExeDetails details = PF_GetExeDetails(program);
    EXPECT_EQ(details.OriginalFileName, QStringLiteral("ZANDREXREMOTEIV.EXE"));
    EXPECT_EQ(details.ProductName, QStringLiteral("Zandrex Remote"));
    EXPECT_EQ(details.FileVersionInt, PF_GetExeVersionInt(program));
    EXPECT_TRUE(details.SpecialBuild.isEmpty());
}

TEST(ExeVersion, AnEmptyNameIsTheOwnExecutable) {
    EXPECT_EQ(PF_GetVersionNumber({}), VersionNumberFromParts(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild));
    EXPECT_EQ(PF_GetExeDetails({}).InternalName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(PF_GetEXEOriginalFileName(uint32_t(::getpid())), PF_GetExeDetails({}).OriginalFileName);
}

TEST(ExeVersion, ABinaryWithoutABlockGivesZeroAndEmptyTexts) {
    for (const QString& path : {QStringLiteral("/usr/bin/sleep"), QStringLiteral("/nonexistent/program")}) {
        EXPECT_EQ(PF_GetVersionNumber(path), 0);
        EXPECT_EQ(PF_GetExeVersionInt(path), 0);
        EXPECT_TRUE(PF_GetVersionString(path).isEmpty());
        EXPECT_TRUE(PF_GetBuildNumber(path).isEmpty());
        const CT_ProgramVersionInfo info = PF_GetProgramVersionInfo(path);
        EXPECT_EQ(std::tuple(info.Major, info.Minor, info.Release, info.Build), std::tuple(0, 0, 0, 0));
        const CT_ExeDetails details = PF_GetExeDetails(path);
        EXPECT_TRUE(details.OriginalFileName.isEmpty() && details.CompanyName.isEmpty() && details.FileVersion.isEmpty());
        EXPECT_EQ(details.FileVersionInt, 0);
    }
    EXPECT_TRUE(PF_GetEXEOriginalFileName(0).isEmpty());
}

}  // namespace
