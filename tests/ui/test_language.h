#pragma once
// A language of the test's own ("Test", carried as the resource "LangTest" in UTF-16), loaded as
// the current language before each test and dropped after it.

#include "foundation/global_vars.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"
#include "tests/support/rcdata_resource_fixture.h"

#include <QString>
#include <gtest/gtest.h>

class TestLanguageTest : public ::testing::Test {
protected:
    explicit TestLanguageTest(const QString& LanguageText)
        : FResource{QStringLiteral("LangTest"), EncodeIniText(LanguageText, IniTextEncoding::Utf16Le)} {}

    void SetUp() override {
        ASSERT_TRUE(FResource.ok()) << FResource.error().toStdString();
        GF_LoadLanguageIniFromResources(QStringLiteral("Test"));
        GV_sCurrentLanguageName = QStringLiteral("Test");
    }
    void TearDown() override {
        GV_LanguageIni = nullptr;
        GV_sCurrentLanguageName = QString();
    }

    RcDataResourceFixture FResource;
};
