#pragma once
// The update package: where it is downloaded, the archive's fixed password, the name of the
// updater inside it, the management console's control value and the package's signature.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

// The archive password every update package is made with; it hides nothing from anybody who has
// the program and authenticates nothing: the signature does that.
inline constexpr char kUpdatePackagePassword[] = "#vbnq=TK58xu91!@";
// The updater the package carries (on Linux without ".exe", as the other programs).
inline constexpr char kUpdaterFileName[] = "VORodaZerudod";
// Appended to the package's link to fetch its detached signature.
inline constexpr char kUpdateSignatureSuffix[] = ".sig";

// The text after the last "/" (or "\") of the link, query included ("pkg.zip?x=1"); empty when
// that text is empty, "." or "..", so that no download lands on the folder itself.
QString UpdatePackageFileName(const QString& Link);
// ProgramTempFolder + "yyyymmddZA/" + the link's file name; empty when the link names no file.
QString UpdatePackagePath(const QString& ProgramTempFolder, const QDate& Today, const QString& Link);
// Creates the folder with its missing parents, each readable by its owner only. False when it
// does not exist afterwards.
bool CreatePrivateFolders(const QString& Folder);

// SHA-256, upper-case hexadecimal, of the lower-cased program path followed by the suffix the
// console shares with the program.
QString ConsoleUpdateControlValue(const QString& ProgramPath);

// Whether Signature is the Ed25519 signature of the file's bytes by the key update packages are
// checked against in this build; false with the reason otherwise (no file, wrong length, another
// key, a changed byte). Reads the whole file; packages above 1 GiB are refused. Any thread.
bool VerifyUpdatePackageSignature(const QString& Archive, const QByteArray& Signature, QString& Error);
// The same against the given raw 32-byte public key.
bool VerifyUpdatePackageSignature(const QString& Archive, const QByteArray& Signature, QByteArrayView PublicKey,
                                  QString& Error);
