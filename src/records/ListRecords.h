#pragma once

// Entries of the smaller master lists: classes, terms, ship methods, customer and vendor types, customer
// messages, payment methods, job types, vehicles, to-dos, memorized transactions and reports, payroll
// items and the employees' list. Copies share texts and objects; equality ignores the record number,
// createdThisSession and self.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/RecordBase.h"
#include "records/RecordObjects.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

// Customer message.
class Memo : public EdListKind<Memo, ListShape::Flat> {
public:
    QString name = EmptyText();
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    bool deleted = false;

    void SetName(const QString& text) { name = text; }
    bool operator==(const Memo& o) const;
};

// Ship method.
class Ship : public EdListKind<Ship, ListShape::Flat> {
public:
    QString name = EmptyText();
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    bool deleted = false;

    void SetName(const QString& text) { name = text; }
    bool operator==(const Ship& o) const;
};

// Payment method.
class PayMeth : public EdListKind<PayMeth, ListShape::Flat> {
public:
    QString name = EmptyText();
    int16_t delCount = 0;
    uint32_t timeStamp = 0;  // memory only
    bool masEnabled = false; // served by the merchant service
    bool deleted = false;

    void SetName(const QString& text) { name = text; }
    bool operator==(const PayMeth& o) const;
};

// Payment terms.
class Term : public EdListKind<Term, ListShape::Flat> {
public:
    QString name = EmptyText();
    int16_t dueDays = 0;
    int16_t discPerc = 0;
    int16_t discDays = 0;
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    int16_t termsType = 0;
    bool deleted = false;
    int16_t minDays = 0;

    void SetName(const QString& text) { name = text; }
    bool operator==(const Term& o) const;
};

// Class.
class Proj : public EdListKind<Proj, ListShape::Tree> {
public:
    QString name = EmptyText();
    int16_t parent = 0;
    uint8_t subLevel = 0;
    bool deleted = false;
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only

    void SetName(const QString& text) { name = text; }
    bool operator==(const Proj& o) const;
};

// Customer type or vendor type.
class NType : public EdListKind<NType, ListShape::Tree> {
public:
    QString name = EmptyText();
    int16_t delCount = 0;
    int16_t parent = 0;
    bool deleted = false;
    uint8_t subLevel = 0;
    uint32_t timeStamp = 0; // memory only

    void SetName(const QString& text) { name = text; }
    bool operator==(const NType& o) const;
};

// Job type.
class JobTypeDisk : public EdListKind<JobTypeDisk, ListShape::Tree> {
public:
    QString name = EmptyText();
    int16_t parent = 0;
    bool deleted = false;
    int16_t delCount = 0;
    uint8_t subLevel = 0;
    uint32_t timeStamp = 0; // memory only

    void SetName(const QString& text) { name = text; }
    bool operator==(const JobTypeDisk& o) const;
};

class Vehicle : public EdListKind<Vehicle, ListShape::Flat> {
public:
    QString vehicleName = EmptyText();
    QString vehicleDesc = EmptyText();
    QImage vehicleImage; // not compared
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    bool deleted = false;

    void SetVehicleName(const QString& text) { vehicleName = text; }
    void SetVehicleDesc(const QString& text) { vehicleDesc = text; }
    void SetVehicleImage(const QImage& image) { vehicleImage = image; }
    bool operator==(const Vehicle& o) const;
};

class ToDo : public EdListKind<ToDo, ListShape::Flat> {
public:
    QString toDoText = EmptyText();
    QDateTime remindDate; // null: none
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only
    uint8_t editFlag = 0;   // memory only: kept for the to-do list's edit form
    bool addToiCal = false; // memory only: keep a calendar event for the reminder
    bool deleted = false;
    bool isDone = false;

    void SetToDoDesc(const QString& text) { toDoText = text; }
    bool operator==(const ToDo& o) const;
};

// Memorized transaction, or a group of them.
class MTrans : public EdListKind<MTrans, ListShape::Tree> {
public:
    QString name = EmptyText();
    int16_t tView = 0;
    int16_t freq = 0;
    TFBalTypeRef amount;  // none by default
    QDateTime nextDate;   // null: none
    QDateTime subseqDate; // null: none
    uint8_t origDay = 0;
    uint8_t subseqOrigDay = 0;
    int16_t delCount = 0;
    int16_t parent = 0;
    uint32_t masterRec = 0; // record number of the memorized header
    uint8_t subLevel = 0;
    bool isGroup = false;
    int16_t enterType = 0;
    bool deleted = false;
    uint32_t timeStamp = 0; // stored
    int16_t sourceAccnt = 0;
    int16_t numLeft = 0;
    int16_t daysInAdvance = 0;
    bool addToiCal = false; // memory only

    void SetName(const QString& text) { name = text; }
    bool operator==(const MTrans& o) const;
};

// Memorized report, or a report group. Its sub-level and parent are kept but not used by the accessors.
class MemRptDisk : public EdListKind<MemRptDisk, ListShape::Flat> {
public:
    QString name = EmptyText();
    uint32_t memRptRecNum = 0;
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // stored
    bool deleted = false;
    uint32_t modTimeStamp = 0;
    int16_t subLevel = 0;
    bool isGroup = false;
    int16_t parent = 0; // memory only

    void SetName(const QString& text) { name = text; }
    bool operator==(const MemRptDisk& o) const;
};

// The older memorized-report layout.
class MemRptDisk40 : public MemRptDisk {
public:
    int16_t version = 0;
    uint32_t size = 0;
    uint8_t wasDelCount = 0;
};

// Payroll item.
class PayItemType : public EdListKind<PayItemType, ListShape::Flat> {
public:
    QString name = EmptyText();
    int16_t payItemType = -1; // no type yet
    BalType defaultAmount;
    BalType payLimit;
    BalType balance;
    int16_t expenseAccount = 0;
    int16_t liabilityAccount = 0;
    int16_t state = 0;
    int16_t locality = 0;
    int16_t taxAuthority = 0;
    int16_t typeStrId = 0;
    int16_t w2Tracking = 0;
    std::array<BalType, 7> sdiLimit{};
    bool adjustGross = false;
    int16_t taxEffects = 0;
    bool basedOnQuantity = false;
    bool FUTA_credit = false;
    bool limitIsAnnual = false;
    int16_t special = 0;
    bool isEmployeeRec = false;
    bool isStateRec = false;
    bool paidByCompany = false;
    bool paidByEmployee = false;
    bool isLocalTax = false;
    bool deleted = false;
    int16_t delCount = 0;
    uint32_t timeStamp = 0; // memory only

    void SetName(const QString& text) { name = text; }
    bool operator==(const PayItemType& o) const;
};

// Entry of the employees' list: keeps the header's accessors and has no equality of its own.
class EmpList : public EdListItemHdrType {
public:
    QString initials = EmptyText();
    int16_t name = 0; // the employee's entry in the names list

    void SetInitials(const QString& text) { initials = text; }
};
