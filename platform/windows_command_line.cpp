#include "platform/windows_command_line.h"

namespace {

constexpr QChar Quote = QLatin1Char('"');
constexpr QChar Backslash = QLatin1Char('\\');

bool isSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool needsQuotes(const QString& argument) {
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (isSeparator(c) || c == Quote)
            return true;
    }
    return false;
}

// Reads a run of double quotes starting at `at`; `quoted` is the quote state before it. Returns
// the position after the run.
qsizetype readQuoteRun(const QString& text, qsizetype at, bool& quoted, QString& argument) {
    int count = quoted ? 1 : 0;
    while (at < text.size() && text[at] == Quote) {
        if (++count == 3) {
            argument += Quote;
            count = 0;
        }
        ++at;
    }
    quoted = count == 1;
    return at;
}

}  // namespace

QString QuoteWindowsArgument(const QString& argument) {
    if (!needsQuotes(argument))
        return argument;
    QString written(Quote);
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == Backslash) {
            ++backslashes;
            continue;
        }
        if (c == Quote)
            written += QString(backslashes * 2 + 1, Backslash);
        else
            written += QString(backslashes, Backslash);
        written += c;
        backslashes = 0;
    }
    written += QString(backslashes * 2, Backslash);
    written += Quote;
    return written;
}

QString JoinWindowsArguments(const QStringList& arguments) {
    QStringList written;
    written.reserve(arguments.size());
    for (const QString& argument : arguments)
        written.append(QuoteWindowsArgument(argument));
    return written.join(QLatin1Char(' '));
}

QString BuildWindowsCommandLine(const QString& program, const QStringList& arguments) {
    if (program.contains(Quote))
        return {};
    QString line = Quote + program + Quote;
    if (!arguments.isEmpty())
        line += QLatin1Char(' ') + JoinWindowsArguments(arguments);
    return line;
}

QStringList SplitWindowsArguments(const QString& parameters) {
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    qsizetype at = 0;
    while (at < parameters.size()) {
        const QChar c = parameters[at];
        if (isSeparator(c) && !quoted) {
            if (inArgument)
                arguments.append(argument);
            argument.clear();
            inArgument = false;
            ++at;
            continue;
        }
        inArgument = true;
        if (c == Backslash) {
            qsizetype backslashes = 0;
            while (at < parameters.size() && parameters[at] == Backslash) {
                ++backslashes;
                ++at;
            }
            const bool beforeQuote = at < parameters.size() && parameters[at] == Quote;
            argument += QString(beforeQuote ? backslashes / 2 : backslashes, Backslash);
            if (beforeQuote && backslashes % 2 == 1) {
                argument += Quote;
                ++at;
            }
            continue;
        }
        if (c == Quote) {
            at = readQuoteRun(parameters, at, quoted, argument);
            continue;
        }
        argument += c;
        ++at;
    }
    if (inArgument)
        arguments.append(argument);
    return arguments;
}

QStringList SplitWindowsCommandLine(const QString& commandLine) {
    if (commandLine.isEmpty())
        return {};
    qsizetype end = 0;
    QString program;
    if (commandLine[0] == Quote) {
        end = commandLine.indexOf(Quote, 1);
        if (end < 0)
            end = commandLine.size();
        program = commandLine.mid(1, end - 1);
        ++end;
    } else {
        // The program name alone ends at any control character as well as at a blank.
        while (end < commandLine.size() && commandLine[end].unicode() > 0x20)
            ++end;
        program = commandLine.left(end);
    }
    return QStringList{program} + SplitWindowsArguments(commandLine.mid(end));
}
