// The earlier resizer behind ResizeOnceOld: the same requests and modes as CResizer, all work on
// the calling thread. Interlaced frames go field by field; scaling is a two-pass Mitchell filter
// with 14-bit weights, or nearest-neighbour sampling through offset tables.

#ifndef MODULES_MALVIC_OLD_RESIZER_H_
#define MODULES_MALVIC_OLD_RESIZER_H_

#include <cstdint>
#include <vector>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/objects.h"
#include "Modules/Malvic/resizer.h"
#include "Modules/Malvic/services.h"

namespace malvic {

// The Mitchell-Netravali cubic with B = C = 1/3.
double MitchellFilter(double x);

// One pass's filter contributions: for each destination item, (source byte offset, Q14 weight)
// entries, kept in the shared memory service's memory (kind 8).
class ContributionList {
 public:
  struct Entry {
    std::uint32_t offset;
    std::int32_t weight;
  };

  ContributionList() = default;
  ContributionList(const ContributionList&) = delete;
  ContributionList& operator=(const ContributionList&) = delete;
  ~ContributionList() { Reset(); }

  // n destination items from m source items, `step` bytes a source item. False when memory
  // could not be had.
  bool Build(const Services& services, std::uint32_t n, std::uint32_t m, std::uint32_t step);
  void Reset();

  std::uint32_t items() const { return items_; }
  std::uint32_t count(std::uint32_t item) const { return starts_[item + 1] - starts_[item]; }
  const Entry* entries(std::uint32_t item) const { return entries_ + starts_[item]; }

 private:
  const Services* services_ = nullptr;
  std::uint32_t items_ = 0;
  std::uint32_t* starts_ = nullptr;  // items + 1
  Entry* entries_ = nullptr;
};

// The nearest-neighbour tables: entry i of a table is (min(floor(i / f), s - 1) + first) x unit,
// f = (d - 1) / (s - 1).
std::vector<std::uint64_t> NearestTable(std::uint32_t destination, std::uint32_t source,
                                        std::uint32_t first, std::uint64_t unit);

class COldResizer final : public MalvicObject {
 public:
  explicit COldResizer(const Services& services);
  ~COldResizer() override;

  void Resize(const MalvicResizeRequest& request);

 private:
  struct FieldBuffer {
    OwnedBlock block;
    std::uint32_t line = 0;
  };
  struct FilterKey {
    std::uint32_t src_width = 0, src_height = 0, dst_width = 0, dst_height = 0, mode = 0,
                  format = 0;
    bool valid = false;
    bool operator==(const FilterKey&) const = default;
  };

  void FieldByField(const MalvicResizeRequest& request);
  void TopPadOrCrop(const MalvicResizeRequest& request);
  void Filtered(const MalvicResizeRequest& request);
  void Nearest(const MalvicResizeRequest& request);
  void PlaceFitOrTile(const MalvicResizeRequest& request);

  // Field cache.
  std::uint32_t field_sizes_[5] = {};
  FieldBuffer source_fields_[2];
  FieldBuffer destination_fields_[2];
  // Filter state.
  FilterKey filter_key_;
  ResizeGeometry filter_geometry_;
  ContributionList horizontal_;
  ContributionList vertical_;
  OwnedBlock intermediate_;  // a ring of ring_lines_ intermediate lines
  std::uint32_t ring_lines_ = 0;
  OwnedBlock column_;
  OwnedBlock column_out_;
  OwnedBlock row_sums_;  // one destination line's sums in the vertical pass
  // Nearest state.
  FilterKey nearest_key_;
  ResizeGeometry nearest_geometry_;
  std::vector<std::uint64_t> columns_;
  std::vector<std::uint64_t> lines_;
};

}  // namespace malvic

#endif  // MODULES_MALVIC_OLD_RESIZER_H_
