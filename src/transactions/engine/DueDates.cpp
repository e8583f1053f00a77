// Dates that follow from payment terms.

#include "transactions/engine/DueDates.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListTerms.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

// The day of the month, held to the month's length.
DateType dayOfMonth(int day, int month, int year) {
    // The inner max keeps the upper bound at 1 or more, since std::clamp needs its low bound not
    // to exceed the high one. Day 31 in a 30-day month gives 30, and day 0 gives 1.
    const int last = DaysInMonth(month, year);
    return DateType(std::clamp(day, 1, std::max(last, 1)), month, year);
}

// The same day a month later or earlier; the null date past the range of dates.
DateType addMonth(int day, DateType date, int months) {
    // The sum can leave 1 to 12, and the loops carry the excess into the year: December plus 1 is
    // 13, so January of the next year; January minus 1 is 0, so December of the year before.
    int month = date.GetMonth() + months;
    int year = date.GetYear();
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    if (year < 0 || year > kHighDateYear)
        return NullDate();
    return dayOfMonth(day, month, year);
}

} // namespace

void CalculateDueDate(const Term& term, DateType* dueDate, DateType date) {
    if (!dueDate)
        return;
    if (term.termsType == kTermsStandard) {
        *dueDate = DateAdd(date, term.dueDays);
        return;
    }
    if (term.termsType != kTermsDateDriven || date.IsZero())
        return;
    const DateType earliest = DateAdd(date, term.minDays);
    DateType due = dayOfMonth(term.dueDays, date.GetMonth(), date.GetYear());
    // The day handed on is the one already cut to a month's length, not term.dueDays. Due day 31
    // for 30 April with 5 minimum days starts at 30 April; the earliest date, 5 May, lies after
    // it, so the result is 30 May. A null date past the range ends the loop and leaves *dueDate as
    // it was.
    while (!due.IsZero() && Date2JDate(earliest) > Date2JDate(due))
        due = addMonth(due.GetDay(), due, 1);
    if (!due.IsZero())
        *dueDate = due;
}

void CalculateDiscountDate(const Term& term, DateType* discountDate, DateType date, DateType dueDate) {
    if (!discountDate)
        return;
    if (term.discPerc == 0 && (term.discDays == 0 || term.termsType == kTermsDateDriven)) {
        discountDate->SetZero();
        return;
    }
    if (term.termsType == kTermsStandard) {
        *discountDate = DateAdd(date, term.discDays);
        return;
    }
    if (term.termsType != kTermsDateDriven || dueDate.IsZero())
        return;
    DateType discount = dayOfMonth(term.discDays, dueDate.GetMonth(), dueDate.GetYear());
    // Here the term's own day is passed again, so a day cut short in one month is restored in a
    // longer one: discount day 31 with a due date of 30 April gives 30 April, which is not before
    // it, and so becomes 31 March.
    if (Date2JDate(discount) >= Date2JDate(dueDate))
        discount = addMonth(term.discDays, discount, -1);
    *discountDate = discount;
}

const Term* PurchTermsEntry(int16_t terms) {
    EdListType* list = EdListTypeToList(kTermsListID);
    // Number 0 means no terms, and the range test comes before the element is fetched. Deleted
    // entries count as absent too.
    if (!list || terms <= 0 || terms > list->HighestUsedRecNum())
        return nullptr;
    const auto* term = dynamic_cast<const Term*>(list->GetElement(terms));
    return term && !term->GetDeleted() ? term : nullptr;
}

namespace {

void calcDates(TransType& trans, TxDateField which, const Term& term) {
    Target& source = trans.targs[0];
    DateType due = source.dueDate;
    if (which != TxDateField::Discount) {
        // The due date comes first because date-driven discounts count back from it. When only the
        // discount is asked for, the stored due date is used instead.
        CalculateDueDate(term, &due, trans.date);
        source.dueDate = due;
    }
    if (which != TxDateField::Due) {
        DateType discount;
        discount.SetZero();
        CalculateDiscountDate(term, &discount, trans.date, due);
        trans.discountDate = discount;
    }
}

// With terms the terms decide; without, the bill delay gives the due date.
void billDates(TransType& trans, TxDateField which, const Term* term) {
    if (trans.targs.empty())
        return;
    if (term) {
        calcDates(trans, which, *term);
    } else if (which != TxDateField::Discount) {
        trans.targs[0].dueDate = DateAdd(trans.date, TransServices().billDueDateDelay());
    }
}

} // namespace

void CalcTxDates(TransType& trans, TxDateField which) {
    const Term* term = PurchTermsEntry(trans.terms);
    if (term && !trans.targs.empty())
        calcDates(trans, which, *term);
}

void CalcBillTxDates(TEditType& edit, TxDateField which) {
    if (edit.newT)
        billDates(*edit.newT, which, PurchTermsEntry(edit.newT->terms));
}

void CalcBillTxDates(TEditType& edit, int16_t field) {
    if (!edit.newT || (field != kBillTransDateField && field != kBillDueDateField))
        return;
    TransType& trans = *edit.newT;
    int16_t terms = trans.terms;
    if (terms == 0) {
        if (const Name* vendor = ListName(trans.targs[0].name))
            terms = vendor->terms;
    }
    // A changed due date asks for the discount alone, so the date just entered is not overwritten.
    // Vendor terms serve this calculation only and are not written to the transaction.
    billDates(trans, field == kBillTransDateField ? TxDateField::Both : TxDateField::Discount,
              PurchTermsEntry(terms));
}
