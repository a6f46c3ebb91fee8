#include "transport/sdp_codec_utils.h"

#include "transport/hoare_quick_sort.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

namespace {

int32_t DecimalOr(const QString& Text, int32_t Fallback) {
    bool ok = false;
    const int32_t value = Text.toInt(&ok, 10);
    return ok ? value : Fallback;
}

// Strips every character up to and including the blank (controls and spaces) from both ends.
QString TrimBlanks(const QString& Text) {
    qsizetype first = 0;
    qsizetype last = Text.size() - 1;
    while (first <= last && Text[first].unicode() <= u' ')
        ++first;
    while (last >= first && Text[last].unicode() <= u' ')
        --last;
    return Text.mid(first, last - first + 1);
}

// A payload with the token it came from: the token is written back as it was, so a token that is
// not a number is never rewritten into another one.
struct Payload {
    TPtInfo Info;
    QString Token;
};

TPtInfo DescribePayload(const QString& Token, int32_t Index, const QHash<int32_t, QString>& Encodings,
                        const QHash<int32_t, QString>& Parameters, const TVideoCodecPreference& Preference) {
    TPtInfo info;
    info.Pt = DecimalOr(Token, -1);
    info.OrigIndex = Index;
    info.Codec = NormalizeCodecName(Encodings.value(info.Pt));
    info.Fmtp = Parameters.value(info.Pt);
    info.PrimaryRank = PrimaryRankOf(info.Codec, Preference);
    if (info.Codec == QLatin1String("H264")) {
        info.Pm = DecimalOr(GetFmtpParam(info.Fmtp, QStringLiteral("packetization-mode")), -1);
        const QString profileLevelId = GetFmtpParam(info.Fmtp, QStringLiteral("profile-level-id"));
        info.H264ProfileRank = H264ProfileRankOf(profileLevelId);
        info.H264LevelRank = H264LevelRankOf(profileLevelId);
    } else if (info.Codec == QLatin1String("VP9")) {
        info.Vp9ProfileRank = Vp9ProfileRankOf(info.Fmtp);
    } else if (info.Codec == QLatin1String("AV1")) {
        info.Av1ProfileScore = Av1ProfileScoreOf(info.Fmtp);
        info.Av1LevelRank = Av1LevelRankOf(info.Fmtp);
    }
    return info;
}

int Ascending(int32_t A, int32_t B) { return A < B ? -1 : (A > B ? 1 : 0); }

}  // namespace

QString ReorderVideoCodecs(const QString& Sdp, const TVideoCodecPreference& Preference) {
    if (Sdp.size() > kMaxReorderedDescriptionLength)
        return Sdp;
    QString text = Sdp;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QStringList output;
    output.reserve(lines.size());
    qsizetype i = 0;
    while (i < lines.size()) {
        if (!lines[i].startsWith(QLatin1String("m=video"), Qt::CaseInsensitive)) {
            output << lines[i++];
            continue;
        }
        qsizetype last = i;
        while (last + 1 < lines.size() && !lines[last + 1].startsWith(QLatin1String("m="), Qt::CaseInsensitive))
            ++last;
        output << ReorderOneVideoSection(lines, i, last, Preference);
        for (qsizetype k = i + 1; k <= last; ++k)
            output << lines[k];
        i = last + 1;
    }
    return output.join(QStringLiteral("\r\n"));
}

QString ReorderOneVideoSection(const QStringList& Lines, qsizetype MLineIndex, qsizetype LastIndex,
                               const TVideoCodecPreference& Preference) {
    const QRegularExpression rtpmap(QStringLiteral(R"(^a=rtpmap:(\d+)\s+([A-Za-z0-9\-]+)/)"),
                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression fmtp(QStringLiteral(R"(^a=fmtp:(\d+)\s+(.+)$)"), QRegularExpression::CaseInsensitiveOption);
    QHash<int32_t, QString> encodings;
    QHash<int32_t, QString> parameters;
    for (qsizetype k = MLineIndex + 1; k <= LastIndex && k < Lines.size(); ++k) {
        QRegularExpressionMatch match = rtpmap.match(Lines[k]);
        QHash<int32_t, QString>* target = &encodings;
        if (!match.hasMatch()) {
            match = fmtp.match(Lines[k]);
            target = &parameters;
        }
        if (!match.hasMatch())
            continue;
        const int32_t pt = DecimalOr(match.captured(1), -1);
        if (pt < 0)
            continue;
        (*target)[pt] = target == &encodings ? match.captured(2).toUpper() : match.captured(2);
    }

    const QString& mLine = Lines[MLineIndex];
    const QStringList pieces = mLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() <= 3)
        return mLine;
    std::vector<Payload> payloads;
    for (qsizetype k = 3; k < pieces.size(); ++k)
        payloads.push_back({DescribePayload(pieces[k], static_cast<int32_t>(k - 3), encodings, parameters, Preference),
                            pieces[k]});
    HoareQuickSort(payloads, [](const Payload& A, const Payload& B) { return ComparePtInfo(A.Info, B.Info); });

    QString result = pieces.mid(0, 3).join(QLatin1Char(' '));
    for (const Payload& payload : payloads)
        result += QLatin1Char(' ') + payload.Token;
    return result;
}

int ComparePtInfo(const TPtInfo& A, const TPtInfo& B) {
    if (const int byRank = Ascending(A.PrimaryRank, B.PrimaryRank))
        return byRank;
    if (A.Codec == QLatin1String("H264") && B.Codec == QLatin1String("H264")) {
        if ((A.Pm == 1) != (B.Pm == 1))
            return A.Pm == 1 ? -1 : 1;
        if (const int byProfile = Ascending(A.H264ProfileRank, B.H264ProfileRank))
            return byProfile;
        if (const int byLevel = Ascending(A.H264LevelRank, B.H264LevelRank))
            return byLevel;
    }
    if (A.Codec == QLatin1String("VP9") && B.Codec == QLatin1String("VP9")) {
        if (const int byProfile = Ascending(A.Vp9ProfileRank, B.Vp9ProfileRank))
            return byProfile;
    }
    if (A.Codec == QLatin1String("AV1") && B.Codec == QLatin1String("AV1")) {
        if (const int byProfile = Ascending(A.Av1ProfileScore, B.Av1ProfileScore))
            return byProfile;
        if (const int byLevel = Ascending(A.Av1LevelRank, B.Av1LevelRank))
            return byLevel;
    }
    // A retransmission payload follows its own primary payload.
    if (IsRtxCodec(A.Codec) && !IsRtxCodec(B.Codec) && GetRtxApt(A.Fmtp) == B.Pt)
        return 1;
    if (IsRtxCodec(B.Codec) && !IsRtxCodec(A.Codec) && GetRtxApt(B.Fmtp) == A.Pt)
        return -1;
    return Ascending(A.OrigIndex, B.OrigIndex);
}

QString NormalizeCodecName(const QString& Name) {
    const QString upper = Name.toUpper();
    if (upper == QLatin1String("AV1X"))
        return QStringLiteral("AV1");
    if (upper == QLatin1String("HEVC"))
        return QStringLiteral("H265");
    return upper;
}

QString GetFmtpParam(const QString& Params, const QString& Name) {
    for (const QString& piece : Params.split(QLatin1Char(';'))) {
        const QString trimmed = TrimBlanks(piece);
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        const QString key = TrimBlanks(equals < 0 ? trimmed : trimmed.left(equals)).toLower();
        if (key == Name)
            return equals < 0 ? QString() : TrimBlanks(trimmed.mid(equals + 1));
    }
    return {};
}

int32_t HexStrToIntDef(const QString& Text) {
    if (Text.isEmpty())
        return -1;
    int64_t value = 0;
    for (const QChar c : Text) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0 || value > (INT32_MAX >> 4))
            return -1;
        value = value * 16 + digit;
    }
    return static_cast<int32_t>(value);
}

bool IsRtxCodec(const QString& Codec) { return Codec == QLatin1String("RTX"); }

int32_t GetRtxApt(const QString& Fmtp) { return DecimalOr(GetFmtpParam(Fmtp, QStringLiteral("apt")), -1); }

int32_t PrimaryRankOf(const QString& Codec, const TVideoCodecPreference& Preference) {
    for (int32_t i = 0; i < static_cast<int32_t>(Preference.size()); ++i)
        if (Codec == QLatin1String(Preference[i]))
            return i;
    return 3;
}

int32_t H264ProfileRankOf(const QString& ProfileLevelId) {
    const QString value = ProfileLevelId.toLower();
    if (value.startsWith(QLatin1String("64")))
        return 0;
    if (value.startsWith(QLatin1String("4d")))
        return 1;
    if (value.startsWith(QLatin1String("42e0")) || value.startsWith(QLatin1String("42c0")))
        return 2;
    if (value.startsWith(QLatin1String("42")))
        return 3;
    return 4;
}

int32_t H264LevelRankOf(const QString& ProfileLevelId) {
    if (ProfileLevelId.size() != 6)
        return 255;
    const int32_t level = HexStrToIntDef(ProfileLevelId.mid(4, 2));
    return level < 0 ? 255 : 255 - level;
}

int32_t Vp9ProfileRankOf(const QString& Fmtp) {
    QString profile = GetFmtpParam(Fmtp, QStringLiteral("profile-id"));
    if (profile.isEmpty())
        profile = GetFmtpParam(Fmtp, QStringLiteral("x-google-profile-id"));
    switch (DecimalOr(profile, -1)) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    default: return 4;
    }
}

QString DigitsOnly(const QString& Text) {
    QString digits;
    for (const QChar c : Text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

int32_t Av1ProfileScoreOf(const QString& Fmtp) {
    int32_t profileRank = 3;
    switch (DecimalOr(GetFmtpParam(Fmtp, QStringLiteral("profile")), -1)) {
    case 2: profileRank = 0; break;
    case 1: profileRank = 1; break;
    case 0: profileRank = 2; break;
    }
    int32_t depthRank = 3;
    switch (DecimalOr(GetFmtpParam(Fmtp, QStringLiteral("bit-depth")), 0)) {
    case 12: depthRank = 0; break;
    case 10: depthRank = 1; break;
    case 8: depthRank = 2; break;
    }
    const QString chromaText = GetFmtpParam(Fmtp, QStringLiteral("chroma-subsampling")).toLower();
    const QString chroma = DigitsOnly(chromaText).isEmpty() ? chromaText : DigitsOnly(chromaText);
    int32_t chromaRank = 3;
    if (chroma == QLatin1String("444"))
        chromaRank = 0;
    else if (chroma == QLatin1String("422"))
        chromaRank = 1;
    else if (chroma == QLatin1String("420") || chroma == QLatin1String("411"))
        chromaRank = 2;
    const int32_t tierTerm = DecimalOr(GetFmtpParam(Fmtp, QStringLiteral("tier")), 0) == 1 ? 0 : 1;
    return profileRank * 1000 + depthRank * 100 + chromaRank * 10 + tierTerm;
}

int32_t Av1LevelRankOf(const QString& Fmtp) {
    const int32_t level = DecimalOr(GetFmtpParam(Fmtp, QStringLiteral("level-idx")), -1);
    return level >= 0 && level <= 255 ? 255 - level : 255;
}
