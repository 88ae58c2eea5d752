// The two forms of the factorisation K = U' D^-1 U, and the substitutions.
//
// factorise_checked is the reference: every term and every store goes
// through the checked helpers, one at a time, in the order of the formula.
// factorise gives the same bits and the same fault at the same place, from
// plain arithmetic with the checks moved out of the inner loops; a test holds
// it to the reference on random profiles and on the test frames.
//
// Both read N and A and overwrite K(1..A(N)) with the factor; P, the rest
// of K and every other part of the store are left untouched.
#pragma once

#include "model/store.h"

namespace pframe::solver {

void factorise_checked(Store& s);
void factorise(Store& s);

// factorise in two parts, the first of which may run on a second thread:
// factorise_ahead takes the columns the fast form finishes, from the first
// on, and stops at the first it must leave to the checked form; it reports
// nothing, locates nothing and touches only K(1..A(N)) and its own copy of
// a column. It returns that column (N + 1 when none), with it and every
// later column as they were, or 0 when the profile is not one (the checked
// form must take all of it). factorise_from(s, first) then does what
// factorise does from column `first` on, and leaves the report's locator
// where factorise leaves it: factorise_from(s, factorise_ahead(s)) is
// factorise(s), the same bits and the same fault in the same place.
int factorise_ahead(Store& s);
void factorise_from(Store& s, int first);

// Solves U' y = P, then D^-1 U x = y, in P; K is read only. The checked
// forms are the reference, substitute the fast form of both.
void forward(Store& s);
void backward(Store& s);
void substitute(Store& s);

// One column or row by the checked form, where the fast form hands over:
// columns 1..i-1 final; for the forward row, P(1..i-1) final, for the
// backward row P(i+1..N).
void factorise_column_checked(Store& s, int i);
void forward_row_checked(Store& s, int i);
void backward_row_checked(Store& s, int i);

}  // namespace pframe::solver
