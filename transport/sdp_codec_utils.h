#pragma once
// Rewrites a session description so that every video section lists its payload types in the order
// of the preferred video codec. The order of the m= line's payload list is the preference both the
// other peer and the native library honour, so this is how the configured codec wins the
// negotiation. Nothing else in the description changes: every other line keeps its text and place.
// All functions are pure and may be called from any thread.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Four codec names, most preferred first; the fourth and every codec outside the list share rank 3.
using TVideoCodecPreference = std::array<const char*, 4>;

// The lists a client chooses by its VideoCodec: VP9, AV1, or H264 (also for VP8 and H265).
inline constexpr TVideoCodecPreference VP9CodecPreference = {"VP9", "H264", "AV1", "VP8"};
inline constexpr TVideoCodecPreference AV1CodecPreference = {"AV1", "H264", "VP9", "VP8"};
inline constexpr TVideoCodecPreference H264CodecPreference = {"H264", "VP9", "VP8", "AV1"};

// One payload type of the section being reordered.
struct TPtInfo {
    int32_t Pt = -1;               // from the m= line token; -1 when it is not a decimal number
    QString Codec;                 // NormalizeCodecName of its a=rtpmap encoding; empty without one
    QString Fmtp;                  // parameter text of its a=fmtp line; empty without one
    int32_t Pm = -1;               // H.264 packetization-mode
    int32_t H264ProfileRank = 4;   // 0 best
    int32_t H264LevelRank = 255;   // 255 - level, so higher levels sort first
    int32_t Vp9ProfileRank = 4;    // 0 best
    int32_t Av1ProfileScore = 0;   // profile, bit depth, chroma and tier; lower better
    int32_t Av1LevelRank = 0;      // 255 - level index
    int32_t PrimaryRank = 3;       // position of Codec in the preference list
    int32_t OrigIndex = 0;         // position in the incoming m= line, from 0
};

// The native library refuses a description longer than 256 KiB of UTF-8 (which is never fewer
// bytes than UTF-16 units): reordering a longer one is wasted work, and a peer's crafted one
// could make it cost seconds.
inline constexpr qsizetype kMaxReorderedDescriptionLength = 256 * 1024;

// The description with every m=video section reordered. "\r\n" and "\n" breaks both come back as
// "\r\n" (a lone "\r" stays inside its line), with the same line count and any final break kept.
// Never fails: a description without video comes back with only its line breaks normalised, and
// one longer than kMaxReorderedDescriptionLength comes back unchanged, for the library to refuse.
QString ReorderVideoCodecs(const QString& Sdp, const TVideoCodecPreference& Preference);

// The rewritten m= line of the video section Lines[MLineIndex..LastIndex]: media, port and protocol
// joined by single blanks, then the payload tokens in sorted order. A line with no payload token
// comes back unchanged.
QString ReorderOneVideoSection(const QStringList& Lines, qsizetype MLineIndex, qsizetype LastIndex,
                               const TVideoCodecPreference& Preference);

// The order of two payloads: negative when A goes first, positive when B does.
int ComparePtInfo(const TPtInfo& A, const TPtInfo& B);

// Upper case; "AV1X" becomes "AV1", "HEVC" becomes "H265".
QString NormalizeCodecName(const QString& Name);
// The value of the first "key=value" piece of a ";"-separated parameter text whose key, in lower
// case, is Name (given in lower case); empty when there is none.
QString GetFmtpParam(const QString& Params, const QString& Name);
// Text read as a hexadecimal number; -1 when it is not one.
int32_t HexStrToIntDef(const QString& Text);
bool IsRtxCodec(const QString& Codec);
// The apt parameter of a retransmission payload; -1 when absent or not a number.
int32_t GetRtxApt(const QString& Fmtp);
// Index of Codec in Preference, exact comparison; 3 when absent.
int32_t PrimaryRankOf(const QString& Codec, const TVideoCodecPreference& Preference);
// From a profile-level-id: "64.." 0, "4d.." 1, "42e0.." or "42c0.." 2, "42.." 3, else 4.
int32_t H264ProfileRankOf(const QString& ProfileLevelId);
// 255 minus the level byte of a six-character profile-level-id; 255 otherwise.
int32_t H264LevelRankOf(const QString& ProfileLevelId);
// profile-id (or x-google-profile-id): 2 gives 0, 0 gives 1, 1 gives 2, 3 gives 3, else 4.
int32_t Vp9ProfileRankOf(const QString& Fmtp);
QString DigitsOnly(const QString& Text);
// Profile x 1000 + bit depth x 100 + chroma x 10 + tier; lower better.
int32_t Av1ProfileScoreOf(const QString& Fmtp);
// 255 minus level-idx when it lies in 0..255; 255 otherwise.
int32_t Av1LevelRankOf(const QString& Fmtp);
