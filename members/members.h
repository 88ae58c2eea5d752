// Operations on one member. Each takes references to the arrays and values
// it works on and writes its results into them; none keeps anything between
// calls.
#pragma once

#include <cstdint>

#include "model/store.h"

namespace pframe {

// Length XL, cosine CA and sine SA of member M (axis from end i to end j).
// Reads M, MN, X, Y; writes XL, CA, SA.
void MGEOM(const std::int32_t& M, const MNTab& MN, const JointReals& X,
           const JointReals& Y, float& XL, float& CA, float& SA);

// Stiffness of member M in local axes. Reads M, XL, EA(M), EI(M); overwrites
// all of KM.
void KLOCAL(const std::int32_t& M, const float& XL, const MemberReals& EA,
            const MemberReals& EI, Mat6& KM);

// Transformation global to local from CA and SA. Overwrites all of T.
void TMAT(const float& CA, const float& SA, Mat6& T);

// KM := T' KM T in place. Reads T and KM; overwrites all of W (left holding
// T' KM) and then all of KM.
void KGLOB(const Mat6& T, Mat6& W, Mat6& KM);

// KGLOB with the same terms in the same order and the same rounding of every
// partial sum, six sums side by side and the checks after the product: what
// the assembly runs. When a value is not finite at the end it leaves KM as it
// was and runs KGLOB, which faults at the store KGLOB faults at. T, W and KM
// are three distinct arrays.
void KGLOB_fast(const Mat6& T, Mat6& W, Mat6& KM);

// FM := FM + KM D, each FM(k) summed term by term over l = 1 to 6 and
// stored after each term: the forces of given end displacements D.
void KMD(const Mat6& KM, const Vec6& D, Vec6& FM);

// KMD with the six sums side by side, each with its terms in the same order
// and the same rounding, and the checks after the product: what FIXEND runs.
// When a result is not finite it leaves FM as it was and returns false, for
// KMD to redo the product and fault at the store where it faults.
bool KMD_fast(const Mat6& KM, const Vec6& D, Vec6& FM);

// FF(k, NROW) := FF(k, NROW) + FM(k) for k = 1 to 6, each stored when
// formed: a load record's forces added into its row.
void add_to_row(FFTab& FF, const std::int32_t& NROW, const Vec6& FM);

// add_to_row with the checks after the six sums: what FIXEND runs. When a sum
// is not finite it leaves FF as it was and returns false, for add_to_row to
// redo the row and fault at the store where it faults.
bool add_to_row_fast(FFTab& FF, const std::int32_t& NROW, const Vec6& FM);

// The six equation numbers of member M. Reads M, MN, R; writes LV.
void LOCVEC(const std::int32_t& M, const MNTab& MN, const RTab& R, IVec6& LV);

// Fixed-end forces of the member-load records 1..PN of P2, added into the
// rows of FF (which it does not clear). Reads the extra data groups of types 7
// and 8 from the data file and echoes them to the result file. Leaves NROW the
// rows filled, MPREV the last record's member, FM its forces, XL its length.
void FIXEND(const P2Tab& P2, FFTab& FF, const JointReals& X,
            const JointReals& Y, const MNTab& MN, const MemberReals& EA,
            const MemberReals& EI, Mat6& KM, Vec6& FM, Vec6& D,
            std::int32_t& NROW, std::int32_t& MPREV, float& XL,
            const std::int32_t& PN);

}  // namespace pframe
