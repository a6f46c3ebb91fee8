#include "foundation/exe_version.h"

#include "foundation/program_log.h"

#include <exception>
#include <limits>

namespace {

int32_t FromDecimalText(const QString& text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value > qulonglong(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(value);
}

QString Padded(uint32_t value, int digits) { return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0')); }

}  // namespace

int32_t VersionNumberFromParts(uint32_t Major, uint32_t Minor, uint32_t Release, uint32_t Build) {
    return FromDecimalText(QString::number(Major) + Padded(Minor, 2) + Padded(Release, 2) + Padded(Build, 3));
}

int32_t ShortVersionNumber(const VersionBlock& Block) {
    const uint32_t productLowHalf = (uint32_t(Block.productVersion[2]) << 16) | Block.productVersion[3];
    return FromDecimalText(QString::number(Block.fileVersion[0]) + QString::number(Block.productVersion[1]) +
                           QString::number(productLowHalf & 16));
}

CT_ExeDetails ExeDetailsFromBlock(const VersionBlock& Block) {
    CT_ExeDetails details;
    details.CompanyName = Block.string(VersionString::CompanyName);
    details.FileDescription = Block.string(VersionString::FileDescription);
    details.FileVersion = Block.string(VersionString::FileVersion);
    details.InternalName = Block.string(VersionString::InternalName);
    details.LegalCopyright = Block.string(VersionString::LegalCopyright);
    details.LegalTrademarks = Block.string(VersionString::LegalTrademarks);
    details.OriginalFileName = Block.string(VersionString::OriginalFileName);
    details.ProductName = Block.string(VersionString::ProductName);
    details.ProductVersion = Block.string(VersionString::ProductVersion);
    details.Comments = Block.string(VersionString::Comments);
    details.PrivateBuild = Block.string(VersionString::PrivateBuild);
    details.SpecialBuild = Block.string(VersionString::SpecialBuild);
    details.FileVersionInt = ShortVersionNumber(Block);
    return details;
}

QString PF_GetVersionString(const QString& FileName) {
    const std::optional<VersionBlock> block = ReadVersionBlock(FileName);
    if (!block)
        return {};
    return QStringLiteral("%1.%2.%3").arg(block->fileVersion[0]).arg(block->fileVersion[1]).arg(block->fileVersion[2]);
}

QString PF_GetBuildNumber(const QString& FileName) {
    const std::optional<VersionBlock> block = ReadVersionBlock(FileName);
    return block ? QString::number(block->fileVersion[3]) : QString();
}

CT_ProgramVersionInfo PF_GetProgramVersionInfo(const QString& FileName) {
    CT_ProgramVersionInfo version;
    if (const std::optional<VersionBlock> block = ReadVersionBlock(FileName)) {
        version.Major = block->fileVersion[0];
        version.Minor = block->fileVersion[1];
        version.Release = block->fileVersion[2];
        version.Build = block->fileVersion[3];
    }
    return version;
}

int32_t PF_GetVersionNumber(const QString& FileName) {
    const std::optional<VersionBlock> block = ReadVersionBlock(FileName);
    if (!block)
        return 0;
    const auto& v = block->fileVersion;
    return VersionNumberFromParts(v[0], v[1], v[2], v[3]);
}

int32_t PF_GetExeVersionInt(const QString& FileName) {
    try {
        const std::optional<VersionBlock> block = ReadVersionBlock(FileName);
        return block ? ShortVersionNumber(*block) : 0;
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UN_ProcessFunctions.PF_GetExeVersionInt] -  Error: ") + QString::fromLocal8Bit(error.what()) +
                        QStringLiteral(" - "),
                    false);
        return 0;
    }
}

CT_ExeDetails PF_GetExeDetails(const QString& FileName) {
    const std::optional<VersionBlock> block = ReadVersionBlock(FileName);
    return block ? ExeDetailsFromBlock(*block) : CT_ExeDetails{};
}

QString PF_GetEXEOriginalFileName(uint32_t ProcessId) {
    try {
        const std::optional<VersionBlock> block = ReadProcessVersionBlock(ProcessId);
        return block ? block->string(VersionString::OriginalFileName) : QString();
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[PF_GetEXEOriginalFileName] EX ") + QString::fromLocal8Bit(error.what()), true);
        return {};
    }
}
