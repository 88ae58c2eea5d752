// Fixed-end forces of the member-load records.
//
// Each named working value is rounded to REAL when stored and reused from the
// stored value; each FM(k) is one expression, rounded once.
#include "members/members.h"
#include "members/axis.h"
#include "model/load_kinds.h"
#include "recio/wide.h"

namespace pframe {

namespace {

using recio::divide;
using recio::narrow;
using recio::store_real;
using recio::Wide;

// The per-record values every type works from.
struct Record {
  float PA, PQ, XL, U, U2, BL, V;
};

// Transverse point force PQ at distance PA.
void point_force(const Record& q, Vec6& FM) {
  const float PQ = q.PQ, PA = q.PA, U = q.U, U2 = q.U2, BL = q.BL, V = q.V;
  store_real(FM(2), -(((((Wide(2.0) * U) + 1.0) * PQ) * V) * V));
  store_real(FM(5), -((((Wide(2.0) * V) + 1.0) * PQ) * U2));
  store_real(FM(3), -(((Wide(PQ) * PA) * V) * V));
  store_real(FM(6), (Wide(PQ) * U2) * BL);
}

// Point couple PQ at distance PA.
void point_couple(const Record& q, Vec6& FM) {
  const float PQ = q.PQ, U = q.U, V = q.V;
  store_real(FM(2), divide(((Wide(6.0) * PQ) * U) * V, q.XL));
  FM(5) = -FM(2);
  store_real(FM(3), (((Wide(3.0) * U) - 1.0) * PQ) * V);
  store_real(FM(6), (((Wide(3.0) * V) - 1.0) * PQ) * U);
}

// Uniform transverse load PQ from end i over the length PA.
void uniform_load(const Record& q, Vec6& FM) {
  const float PQ = q.PQ, PA = q.PA, U = q.U, U2 = q.U2;
  float H = narrow((Wide(0.5) * PQ) * PA);
  store_real(FM(2), -((((Wide(U2) * U) - (Wide(2.0) * U2)) + 2.0) * H));
  store_real(FM(5), -(((Wide(2.0) - U) * H) * U2));
  store_real(H, divide(Wide(H) * PA, 6.0));
  store_real(FM(6), ((Wide(4.0) * U) - (Wide(3.0) * U2)) * H);
  store_real(FM(3), -((((Wide(3.0) * U2) - (Wide(8.0) * U)) + 6.0) * H));
}

// Transverse load rising linearly from 0 at end i to PQ at distance PA.
void rising_load(const Record& q, Vec6& FM) {
  const float PQ = q.PQ, PA = q.PA, U = q.U, U2 = q.U2;
  // 1.6, 1.2 and 0.8 are the REAL constants nearest to them.
  const Wide C16 = Wide(1.6f), C12 = Wide(1.2f), C08 = Wide(0.8f);
  const float G = narrow((Wide(PA) * 0.25) * PQ);
  const float UA = narrow(Wide(U) * PA);
  store_real(FM(2),
             -(((((Wide(U2) * C16) * U) - (Wide(3.0) * U2)) + 2.0) * G));
  store_real(FM(5), -(((Wide(3.0) - (C16 * U)) * G) * U2));
  const float H = narrow(divide(Wide(PA) * G, 1.5));
  store_real(FM(3), -((((C12 * U2) - (Wide(3.0) * U)) + 2.0) * H));
  store_real(FM(6), ((Wide(1.0) - (C08 * U)) * G) * UA);
}

// Axial point force PQ at distance PA.
void axial_force(const Record& q, Vec6& FM) {
  store_real(FM(1), -(Wide(q.PQ) * q.V));
  store_real(FM(4), -(Wide(q.PQ) * q.U));
}

// Uniform axial load PQ from end i over the length PA.
void axial_load(const Record& q, Vec6& FM) {
  const float PQ = q.PQ, PA = q.PA, U = q.U;
  // Half of U is rounded before it is taken from 1.
  float H = narrow(Wide(0.5) * U);
  store_real(H, Wide(1.0) - H);
  store_real(FM(1), -((Wide(PQ) * H) * PA));
  store_real(FM(4), -(((Wide(0.5) * PQ) * PA) * U));
}

// Given end displacements: the member's six local values are read from the
// data file and echoed; FM = KM D.
void end_displacements(const std::int32_t& M, const float& XL,
                       const MemberReals& EA, const MemberReals& EI, Mat6& KM,
                       Vec6& FM, Vec6& D) {
  recio::read_begin(UNIT_DATA);
  for (int l = 1; l <= 6; ++l) recio::read_real(D(l));
  recio::read_end();

  recio::write_begin(UNIT_RESULT, "(1X,'CN(',I3,')=')");
  recio::write_integer(M);
  recio::write_end();
  recio::write_begin(UNIT_RESULT, "(1X,20(/1X,6E12.3))");
  for (int l = 1; l <= 6; ++l) recio::write_real(D(l));
  recio::write_end();

  KLOCAL(M, XL, EA, EI, KM);
  // Each FM(k) is summed term by term from 0.0.
  if (!KMD_fast(KM, D, FM)) KMD(KM, D, FM);
}

// Temperature change: T1 on the negative local y face, T2 on the positive
// one, T0 of the axis; PA the expansion coefficient, PQ the depth.
void temperature(const std::int32_t& M, const Record& q, const MemberReals& EA,
                 const MemberReals& EI, float& T1, float& T2, float& T0,
                 Vec6& FM) {
  recio::read_begin(UNIT_DATA);
  recio::read_real(T1);
  recio::read_real(T2);
  recio::read_real(T0);
  recio::read_end();

  recio::write_begin(UNIT_RESULT,
                     "(1X,'T1=',F7.2,'    T2=',F7.2,'    T0=',F7.2)");
  recio::write_real(T1);
  recio::write_real(T2);
  recio::write_real(T0);
  recio::write_end();

  store_real(FM(1), (Wide(q.PA) * EA(M)) * T0);
  FM(4) = -FM(1);
  store_real(FM(3), divide(((Wide(T1) - T2) * EI(M)) * q.PA, q.PQ));
  FM(6) = -FM(3);
}

}  // namespace

void FIXEND(const P2Tab& P2, FFTab& FF, const JointReals& X,
            const JointReals& Y, const MNTab& MN, const MemberReals& EA,
            const MemberReals& EI, Mat6& KM, Vec6& FM, Vec6& D,
            std::int32_t& NROW, std::int32_t& MPREV, float& XL,
            const std::int32_t& PN) {
  NROW = 0;
  MPREV = 0;
  // A null in a temperature group keeps the value of the previous group of
  // this call, 0.0 before the first.
  float T1 = 0.0f, T2 = 0.0f, T0 = 0.0f;

  for (int r = 1; r <= PN; ++r) {
    recio::locate(PHASE_LOADS, r);
    const std::int32_t M = recio::to_integer(P2(1, r));
    const std::int32_t KT = recio::to_integer(P2(2, r));
    Record q{};
    q.PA = P2(3, r);
    q.PQ = P2(4, r);

    // The length by the steps of the member geometry, without its direction.
    float DX, DY;
    member_axis(M, MN, X, Y, DX, DY, XL);
    q.XL = XL;

    q.U = narrow(divide(q.PA, XL));
    q.U2 = narrow(Wide(q.U) * q.U);
    q.BL = narrow(Wide(XL) - q.PA);
    q.V = narrow(divide(q.BL, XL));

    // Consecutive records of one member share a row.
    if (M != MPREV) {
      NROW = NROW + 1;
      MPREV = M;
      store_real(FF(7, NROW), Wide(M));
    }

    for (int k = 1; k <= 6; ++k) FM(k) = 0.0f;

    switch (acting_kind(KT)) {
      case LoadKind::kPointForce: point_force(q, FM); break;
      case LoadKind::kCouple: point_couple(q, FM); break;
      case LoadKind::kUniform: uniform_load(q, FM); break;
      case LoadKind::kRising: rising_load(q, FM); break;
      case LoadKind::kAxialPoint: axial_force(q, FM); break;
      case LoadKind::kAxialUniform: axial_load(q, FM); break;
      case LoadKind::kImposed: end_displacements(M, XL, EA, EI, KM, FM, D); break;
      case LoadKind::kThermal: temperature(M, q, EA, EI, T1, T2, T0, FM); break;
    }

    if (!add_to_row_fast(FF, NROW, FM)) add_to_row(FF, NROW, FM);
  }
}

}  // namespace pframe
