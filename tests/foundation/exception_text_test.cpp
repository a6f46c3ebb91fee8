#include "foundation/exception_text.h"

#include "tests/support/program_log_capture.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct NotAStandardException {
    int code = 7;
};

// What a catch (...) sees, as CurrentExceptionText describes it.
QString TextOf(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        return CurrentExceptionText();
    }
    return QStringLiteral("(nothing thrown)");
}

// Throws `outer` with whatever `inner` throws nested inside it.
template <typename Outer>
void ThrowNested(const std::function<void()>& inner, const Outer& outer) {
    try {
        inner();
    } catch (...) {
        std::throw_with_nested(outer);
    }
}

TEST(ExceptionText, DescribesEveryKindOfException) {
    const struct {
        const char* what;
        std::function<void()> thrower;
        QString text;
    } cases[] = {
        {"a standard exception", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {"a derived standard exception", [] { throw std::out_of_range("index 9"); }, QStringLiteral("index 9")},
        {"a type of our own", [] { throw NotAStandardException(); }, QStringLiteral("unknown exception")},
        {"a plain value", [] { throw 42; }, QStringLiteral("unknown exception")},
        {"one nested in another",
         [] { ThrowNested([] { throw std::logic_error("bad header"); }, std::runtime_error("packet dropped")); },
         QStringLiteral("packet dropped: bad header")},
        {"a chain of three",
         [] {
             ThrowNested([] { ThrowNested([] { throw std::invalid_argument("size 0"); }, std::runtime_error("chunk")); },
                         std::runtime_error("transfer"));
         },
         QStringLiteral("transfer: chunk: size 0")},
        {"an unknown type nested in a standard one",
         [] { ThrowNested([] { throw 3; }, std::runtime_error("hook failed")); }, QStringLiteral("hook failed: unknown exception")},
        {"a standard one nested in an unknown type",
         [] { ThrowNested([] { throw std::runtime_error("inner"); }, NotAStandardException()); },
         QStringLiteral("unknown exception: inner")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(c.thrower), c.text) << c.what;
}

TEST(ExceptionText, OutsideAHandlerSaysSoInsteadOfEndingTheProgram) {
    EXPECT_EQ(CurrentExceptionText(), QStringLiteral("no exception"));
}

TEST(ExceptionText, TheLogLineNamesThePlaceAndWhatWasCaught) {
    ProgramLogCapture log;
    try {
        throw std::runtime_error("socket closed");
    } catch (...) {
        LogCaughtException(QStringLiteral("TSample.Run"));
    }
    try {
        throw NotAStandardException();
    } catch (...) {
        LogCaughtException(QStringLiteral("TSample.Stop"));
    }
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[TSample.Run] EX socket closed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[TSample.Stop] EX unknown exception"))) << text.toStdString();
}

// A failure repeated per packet is written once per place and message, however often it recurs.
TEST(ExceptionText, AFailureOnAHotPathIsWrittenOncePerKind) {
    ProgramLogCapture log;
    const auto failAt = [](const QString& where, const char* message) {
        try {
            throw std::runtime_error(message);
        } catch (...) {
            LogCaughtExceptionOnce(where);
        }
    };
    for (int packet = 0; packet < 500; ++packet) {
        failAt(QStringLiteral("THotPath.Frame"), "bad frame");
        failAt(QStringLiteral("THotPath.Frame"), "short frame");
        failAt(QStringLiteral("THotPath.Packet"), "bad frame");
    }
    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("[THotPath.Frame] EX bad frame")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("[THotPath.Frame] EX short frame")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("[THotPath.Packet] EX bad frame")), 1) << text.toStdString();
}

// A component with a log of its own gets the line there, once per kind as well; a log that fails
// in turn stops nothing, and the program log is left alone.
TEST(ExceptionText, AFailureWrittenToAComponentsLogIsWrittenOncePerKindThere) {
    ProgramLogCapture log;
    QStringList component;
    const auto failAt = [](const std::function<void(const QString&)>& sink) {
        try {
            throw std::runtime_error("decoder gone");
        } catch (...) {
            LogCaughtExceptionOnce(QStringLiteral("TComponent.Frame"), sink);
        }
    };
    for (int frame = 0; frame < 50; ++frame)
        failAt([&](const QString& line) { component << line; });
    EXPECT_EQ(component, QStringList{QStringLiteral("[TComponent.Frame] EX decoder gone")});
    EXPECT_FALSE(log.text().contains(QStringLiteral("decoder gone"))) << log.text().toStdString();
    try {
        throw std::runtime_error("other");
    } catch (...) {
        EXPECT_NO_THROW(LogCaughtExceptionOnce(QStringLiteral("TComponent.Frame"),
                                               [](const QString&) { throw std::runtime_error("log full"); }));
    }
}

// A peer whose every failure reads differently cannot make the remembered kinds grow without end:
// after a few hundred, one line says the rest go unwritten.
TEST(ExceptionText, EndlesslyVaryingFailuresStopBeingWrittenAfterALimit) {
    ProgramLogCapture log;
    for (int packet = 0; packet < 2000; ++packet) {
        try {
            throw std::runtime_error("sequence " + std::to_string(packet));
        } catch (...) {
            LogCaughtExceptionOnce(QStringLiteral("TVarying.Packet"));
        }
    }
    const QString text = log.text();
    const qsizetype written = text.count(QStringLiteral("[TVarying.Packet] EX sequence "));
    EXPECT_GT(written, 0);
    EXPECT_LE(written, 256);
    EXPECT_FALSE(text.contains(QStringLiteral("[TVarying.Packet] EX sequence 1999")));
    EXPECT_EQ(text.count(QStringLiteral("[LogCaughtExceptionOnce] too many kinds")), 1) << text.toStdString();
}

}  // namespace
