#pragma once
// A group of the older address-book model: the web API's full group record, with the computers
// and users shown in it. The group owns its two lists, never the objects in them: whoever created
// a computer or user frees it, and must drop it from the groups first.

#include "foundation/computer_class.h"
#include "foundation/data_accessors.h"
#include "foundation/user_class.h"

#include <QString>
#include <vector>

struct TGroupFields {
    QString id;
    QString name;
    QString address;
    QString email;
    QString notes;
    QString phone_number;
    QString attribute;
    QString video_colordepth;
    QString video_framerate;
    QString video_resolution;
    QString video_scale;
};

class TGroup {
public:
    TGroup() = default;
    explicit TGroup(TGroupFields fields) : F(std::move(fields)) {}

    ZR_ACCESSOR_PAIR(QString, ID, F.id)
    ZR_ACCESSOR_PAIR(QString, Name, F.name)
    ZR_ACCESSOR_PAIR(QString, Address, F.address)
    ZR_ACCESSOR_PAIR(QString, Email, F.email)
    ZR_ACCESSOR_PAIR(QString, Notes, F.notes)
    ZR_ACCESSOR_PAIR(QString, PhoneNumber, F.phone_number)
    ZR_ACCESSOR_PAIR(QString, ColorDepth, F.video_colordepth)
    ZR_ACCESSOR_PAIR(QString, Framerate, F.video_framerate)
    ZR_ACCESSOR_PAIR(QString, Resoultion, F.video_resolution)
    ZR_ACCESSOR_PAIR(QString, VideoScale, F.video_scale)
    ZR_ACCESSOR_PAIR(QString, Attribute, F.attribute)
    ZR_ACCESSOR_PAIR(QString, Status, _status)
    const std::vector<TComputer*>& getComputers() const { return _computers; }
    const std::vector<TUser*>& getUsers() const { return _users; }

    // Membership is by object identity: the same object once, equal but distinct objects each.
    void addComputer(TComputer* computer);
    void addUser(TUser* user);
    void deleteComputer(TComputer* computer);
    void deleteUser(TUser* user);
    void deleteAllComputers() { _computers.clear(); }

private:
    TGroupFields F;
    QString _status;
    std::vector<TComputer*> _computers;
    std::vector<TUser*> _users;
};
