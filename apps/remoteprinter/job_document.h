#pragma once
// The backend's copy of a job's document, in the remote printer's job folder (readable by its
// owner only): a new file of its own per job, named after the job's number and a random part, so
// that no name can be guessed or taken in advance. The main program deletes a document once it
// has sent it; one it never took is removed by a later job after a day.

#include <QDateTime>
#include <QString>

class QIODevice;

struct StoredJobDocument {
    QString path{};      // empty when nothing was stored
    qint64 bytes = 0;
    QString problem{};   // why nothing was stored; empty for an empty document
};

// Copies `source` to its end into a new file of `folder` (made, with its parents, when missing).
// An empty document leaves no file.
StoredJobDocument StoreJobDocument(QIODevice& source, const QString& folder, const QString& jobId);

// Removes the job documents of `folder` last written before `olderThan`; how many went.
int RemoveStaleJobDocuments(const QString& folder, const QDateTime& olderThan);
