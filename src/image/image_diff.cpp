// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/image_diff.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "stream/format.h"

namespace velkorn {

namespace {

// %NEWPARAS takes 1 to 0x9FFF paragraphs.
constexpr std::int32_t MaxNewParagraphs = 0x9FFF;

// Which offsets the patches write, grown from the differing bytes until the
// writes leave the relocations of the modified image and raise no warning: a
// word whose relocation one side lacks is written whole, so no relocation
// ends by a write on its second byte alone.
class TPatchPlan {
 public:
  // `before` is read here and not kept, while `after_bytes` and both sets are held by reference or
  // pointer and must outlive the plan. Both byte vectors must hold at least `bytes` bytes. A null
  // set stands for a side without relocations, which is how data files are compared.
  TPatchPlan(const std::vector<std::uint8_t>& before, const TSet* before_relocations,
             const std::vector<std::uint8_t>& after_bytes, const TSet* after_relocations, std::int32_t bytes)
      : after(after_bytes),
        beforeRelocations(before_relocations),
        afterRelocations(after_relocations),
        size(bytes) {
    touched.assign(static_cast<std::size_t>(size), 0);
    // Relocations play no part yet: a byte equal on both sides stays 0 here, even inside a word
    // whose relocation differs.
    for (std::int32_t i = 0; i < size; ++i) touched[Index(i)] = before[Index(i)] != after[Index(i)];
    if (before_relocations) beforeStarts = before_relocations->Members(size);
    if (after_relocations) afterStarts = after_relocations->Members(size);
    // A relocation that only one side has: its word is written, plainly to
    // end the relocation, with the mark to make it.
    for (const std::int32_t r : beforeStarts) {
      // Both bytes are taken even when their values agree, because it is the write itself that
      // ends the relocation, not a change of value.
      if (!InAfter(r)) TouchWord(r);
    }
    for (const std::int32_t r : afterStarts) {
      // Same bytes on both sides are not enough here: the relocation has to be made, and that
      // takes a write of the whole word with the mark.
      if (!InBefore(r)) TouchWord(r);
    }
    // Each step can give the other new work: a filled gap may reach one half of a relocated word,
    // and a word made whole may come within joining distance of the next run. Both steps set flags
    // and clear none, so the loop ends at the latest when the whole image is touched.
    for (bool grew = true; grew;) {
      grew = JoinGaps();
      // The call stands left of `||` so that it runs even when JoinGaps has already grown the
      // plan.
      grew = WholeRelocatedWords() || grew;
    }
  }

  // Must run on the finished plan, since a relocation is reported when the final writes reach it.
  // An awkward relocation that no patch touches stays as it is and needs no sentence.
  void NameLimitations(std::vector<std::string>& limitations) const {
    for (const std::int32_t r : afterStarts) {
      // With a size of 100, a relocation at 99 would need byte 100 as its high half.
      if (r + 1 == size && Touched(r)) {
        limitations.push_back("the relocation at " + FormatHex(r) +
                              ", on the last byte of the image, cannot be written: %PATCH writes a relocated "
                              "word only where both of its bytes lie in the image");
      }
      // InAfter answers false at the image size, so a relocation on the last byte has no neighbour
      // here. Relocations at 20 and 21 share byte 21, so a write to either one concerns the other.
      if (InAfter(r + 1) && (Touched(r) || Touched(r + 1))) {
        limitations.push_back(
            "the relocations at " + FormatHex(r) + " and " + FormatHex(r + 1) +
            " lie one byte apart: %PATCH cannot write both, the second would end the first");
      }
    }
  }

  // Cuts the touched bytes into maximal runs, one patch per run, and sorts the words in each run
  // into the two lists. Scanning upwards gives the ascending order that TImagePatch promises.
  std::vector<TImagePatch> Patches() const {
    std::vector<TImagePatch> patches;
    for (std::int32_t i = 0; i < size;) {
      if (!Touched(i)) {
        ++i;
        continue;
      }
      TImagePatch patch;
      patch.offset = i;
      while (i < size && Touched(i)) ++i;
      // The values come from the modified image, including those of unchanged bytes taken in to
      // close a gap or complete a word.
      patch.bytes.assign(after.begin() + patch.offset, after.begin() + i);
      for (std::int32_t at = patch.offset; at < i;) {
        // Stepping by two keeps listed words from overlapping: of two relocations one byte apart,
        // the second is passed over. The test against the end of the run fails for a relocation on
        // the last image byte, which then goes out as a plain byte.
        if (InAfter(at) && at + 1 < i) {
          patch.relocatedWords.push_back(at);
          // The plain word must not swallow the first byte of a relocated one. If the original has
          // a relocation at 10 and the modified image at 11, byte 10 is written singly, which
          // already ends the old relocation, and the next round lists 11 as a relocated word.
          at += 2;
        } else if (InBefore(at) && !InAfter(at) && at + 1 < i && !InAfter(at + 1)) {
          patch.unrelocatedWords.push_back(at);
          at += 2;
        } else {
          ++at;
        }
      }
      patches.push_back(std::move(patch));
    }
    return patches;
  }

 private:
  static std::size_t Index(std::int32_t offset) { return static_cast<std::size_t>(offset); }
  // Offsets outside the image count as untouched, so callers may ask about r + 1 without a check
  // of their own.
  bool Touched(std::int32_t offset) const { return offset >= 0 && offset < size && touched[Index(offset)]; }
  bool InBefore(std::int32_t offset) const {
    // There is a bound at the top but none below zero: callers pass offsets that come from a scan
    // or from a set's members.
    return beforeRelocations && offset < size && beforeRelocations->Contains(offset);
  }
  bool InAfter(std::int32_t offset) const {
    return afterRelocations && offset < size && afterRelocations->Contains(offset);
  }
  // True when the offset was not touched before.
  bool Touch(std::int32_t offset) {
    // Going past the image is no growth, just like touching a byte twice. The growing loop relies
    // on this to stop.
    if (offset < 0 || offset >= size || touched[Index(offset)]) return false;
    touched[Index(offset)] = 1;
    return true;
  }
  // For a word starting on the last byte, the second call does nothing and one byte is touched.
  void TouchWord(std::int32_t offset) {
    Touch(offset);
    Touch(offset + 1);
  }

  // Changed runs a few bytes apart become one patch.
  bool JoinGaps() {
    bool grew = false;
    // The last touched offset seen so far, or -1 before the first one, so the untouched bytes in
    // front of the first run are not taken for a gap.
    std::int32_t last = -1;
    for (std::int32_t i = 0; i < size; ++i) {
      if (!touched[Index(i)]) continue;
      // Touched bytes at 10 and 15 leave a gap of four, 11 to 14, which is filled. With 10 and 16
      // the gap is five and the runs stay apart. Neighbouring bytes give a gap of 0 and are
      // skipped.
      if (last >= 0 && i - last - 1 > 0 && i - last - 1 <= JoinGapBytes) {
        for (std::int32_t gap = last + 1; gap < i; ++gap) grew = Touch(gap) || grew;
      }
      last = i;
    }
    return grew;
  }

  // A relocated word of the modified image that a patch reaches is written
  // whole, with its mark: a plain byte on either half would end it.
  bool WholeRelocatedWords() {
    bool grew = false;
    for (const std::int32_t r : afterStarts) {
      // Unequal flags mean that exactly one half would be written. A word touched on both halves
      // or on neither is left alone, so a repeated pass over a settled plan reports no growth.
      if (r + 1 < size && Touched(r) != Touched(r + 1)) {
        Touch(r);
        Touch(r + 1);
        grew = true;
      }
    }
    return grew;
  }

  // A reference, not a copy: Patches reads the new byte values through it long after the
  // constructor has returned.
  const std::vector<std::uint8_t>& after;
  const TSet* beforeRelocations = nullptr;
  const TSet* afterRelocations = nullptr;
  std::int32_t size = 0;
  std::vector<char> touched;
  std::vector<std::int32_t> beforeStarts;
  std::vector<std::int32_t> afterStarts;
};

// The image bytes, never more than the image size says.
std::vector<std::uint8_t> ImageBytes(const TBinary& image) {
  // A negative image size counts as 0, and data shorter than the image size limits the copy
  // instead of being read past its end.
  const auto size = std::min(image.data.size(), static_cast<std::size_t>(std::max(image.imagesize, 0)));
  return {image.data.begin(), image.data.begin() + static_cast<std::ptrdiff_t>(size)};
}

struct THeaderField {
  const char* name;
  // A pointer to member lets one loop compare the fields and name each one in its message.
  std::uint16_t TExeHeader::*field;
  // Affects the wording alone. The expected header has already been raised by the insertion when
  // there was one.
  bool movedByInsertion;
};

// The fields a run leaves as it found them, but for the two segments that
// an insertion raises.
constexpr THeaderField ComparedFields[] = {
    {"ID", &TExeHeader::ID, false},
    {"MinParagraphs", &TExeHeader::MinParagraphs, false},
    {"MaxParagraphs", &TExeHeader::MaxParagraphs, false},
    {"InitialSS", &TExeHeader::InitialSS, true},
    {"InitialSP", &TExeHeader::InitialSP, false},
    {"InitialCS", &TExeHeader::InitialCS, true},
    {"InitialIP", &TExeHeader::InitialIP, false},
    {"OverlayNum", &TExeHeader::OverlayNum, false},
};

// `expected` is the header as it stands once any insertion is done, so a segment raised by exactly
// the inserted count matches and yields no sentence.
void CompareHeaders(const TExeHeader& expected, const TExeHeader& modified, std::int32_t new_paragraphs,
                    std::vector<std::string>& limitations) {
  for (const THeaderField& entry : ComparedFields) {
    const std::uint16_t want = modified.*entry.field;
    const std::uint16_t have = expected.*entry.field;
    if (want == have) continue;
    const std::string where = entry.movedByInsertion && new_paragraphs > 0
                                  ? " after %NEWPARAS " + std::to_string(new_paragraphs)
                                  : " in the original";
    limitations.push_back(std::string("the header field ") + entry.name + " is " + FormatHex(want) +
                          " in the modified file but " + FormatHex(have) + where +
                          ", and no command sets it");
  }
}

// Why the modified image cannot have grown by an insertion in front, or ""
// when it can: then `paragraphs` is the count.
std::string GrowthProblem(const TExecutable& original, const TExecutable& modified,
                          std::int32_t& paragraphs) {
  // The caller comes here when the modified image is the larger one, so the difference is
  // positive.
  const std::int32_t grown = modified.imagesize - original.imagesize;
  const std::string sizes = "the modified load image is " + std::to_string(modified.imagesize) + " bytes, " +
                            std::to_string(grown) + " more than the original's " +
                            std::to_string(original.imagesize);
  if (grown % ParagraphBytes != 0) return sizes + ": %NEWPARAS inserts whole paragraphs of 16 bytes only";
  // Set before the remaining checks, so the count means something to the caller only when the
  // returned text is empty.
  paragraphs = grown / ParagraphBytes;
  const std::string count = std::to_string(paragraphs);
  // The sums are cut to 16 bits, the width of the header fields. An image 64 bytes longer gives 4
  // paragraphs, so a code segment of 0x0010 must have become 0x0014, and the stack segment must
  // have risen by 4 as well.
  if (static_cast<std::uint16_t>(original.Header.InitialCS + paragraphs) != modified.Header.InitialCS ||
      static_cast<std::uint16_t>(original.Header.InitialSS + paragraphs) != modified.Header.InitialSS) {
    return sizes + ", but its code and stack segments are not " + count + " higher, as %NEWPARAS " + count +
           " would make them: no command makes an image grow other than in front";
  }
  // Passing this bound also means that the count fits the 16-bit parameter of InsertParagraphs.
  if (paragraphs > MaxNewParagraphs) {
    return sizes + " (" + count + " paragraphs): %NEWPARAS inserts at most " +
           std::to_string(MaxNewParagraphs) + " paragraphs";
  }
  return "";
}

// InsertParagraphs queues its errors with this prefix, which would read oddly in the middle of a
// limitation sentence.
std::string WithoutErrorPrefix(std::string text) {
  constexpr std::string_view Prefix = "ERROR: ";
  if (text.starts_with(Prefix)) text.erase(0, Prefix.size());
  return text;
}

}  // namespace

// Settles first which image the patches start from, the original or a copy with paragraphs
// inserted, and then compares headers and plans writes against that base. A difference that cannot
// be made adds a sentence, and the comparison goes on with the rest.
TImageComparison CompareExecutables(const TExecutable& original, const TExecutable& modified) {
  TImageComparison result;
  const std::vector<std::uint8_t> before = ImageBytes(original);
  const std::vector<std::uint8_t> after = ImageBytes(modified);

  // The original as the patches find it: after the insertion, when the
  // modified image grew in front.
  TExecutable moved;
  const TExecutable* base = &original;
  // The common length is what patches can cover as long as no insertion is agreed on. After a
  // growth problem they still handle the bytes both images have.
  std::int32_t size = std::min(original.imagesize, modified.imagesize);
  if (modified.imagesize > original.imagesize) {
    std::int32_t paragraphs = 0;
    if (std::string problem = GrowthProblem(original, modified, paragraphs); !problem.empty()) {
      result.limitations.push_back(std::move(problem));
    } else {
      // The insertion is tried on a copy, since the original is const and its bytes are needed
      // again for the list of changes.
      moved = original;
      // A queue of its own keeps errors and warnings of the trial out of the original's messages,
      // and lets GetMessage below find the reason for a failure.
      moved.Messages = std::make_shared<std::deque<std::string>>();
      // True means failure here.
      if (moved.InsertParagraphs(static_cast<std::uint16_t>(paragraphs))) {
        result.limitations.push_back("the modified load image is " + std::to_string(paragraphs) +
                                     (paragraphs == 1 ? " paragraph" : " paragraphs") +
                                     " longer, but %NEWPARAS " + std::to_string(paragraphs) +
                                     " fails on the original: " + WithoutErrorPrefix(moved.GetMessage()));
      } else {
        // The copy is now as long as the modified image, so the full size can be compared offset
        // by offset, and its relocated words already hold the raised segments.
        base = &moved;
        result.newParagraphs = paragraphs;
        result.insertedBytes = paragraphs * ParagraphBytes;
        size = modified.imagesize;
      }
    }
  } else if (modified.imagesize < original.imagesize) {
    result.limitations.push_back("the modified load image is " + std::to_string(modified.imagesize) +
                                 " bytes, " + std::to_string(original.imagesize - modified.imagesize) +
                                 " fewer than the original's " + std::to_string(original.imagesize) +
                                 ": no command makes an image shorter");
  }
  // When the insertion was refused or failed, newParagraphs is still 0 and the header is measured
  // against the untouched original.
  CompareHeaders(base->Header, modified.Header, result.newParagraphs, result.limitations);

  // The bytes are taken afresh from the inserted copy, because `before` still holds the original's
  // shorter image.
  const TPatchPlan plan(base == &original ? before : ImageBytes(*base), &base->Relocations, after,
                        &modified.Relocations, size);
  plan.NameLimitations(result.limitations);
  result.patches = plan.Patches();
  // Compares with the original's own bytes, not with the inserted copy, so segment words raised by
  // the insertion show up as changes although the plan does not write them.
  result.changes = FindChangedRanges(before, after, result.insertedBytes);
  return result;
}

TImageComparison CompareDataFiles(const TBinary& original, const TBinary& modified) {
  TImageComparison result;
  const std::vector<std::uint8_t> before = ImageBytes(original);
  const std::vector<std::uint8_t> after = ImageBytes(modified);
  if (before.size() != after.size()) {
    result.limitations.push_back("the modified file has " + std::to_string(after.size()) +
                                 " bytes, the original " + std::to_string(before.size()) +
                                 ": a data file cannot change its length");
  }
  const auto size = static_cast<std::int32_t>(std::min(before.size(), after.size()));
  // Without relocation sets the plan consists of the differing bytes and the joined gaps. The
  // temporary plan is used up within this statement, while `after` is still alive.
  result.patches = TPatchPlan(before, nullptr, after, nullptr, size).Patches();
  result.changes = FindChangedRanges(before, after, 0);
  return result;
}

// Unlike the patches, ranges are not joined over small gaps: each one holds nothing but bytes that
// differ.
std::vector<TChangedBytes> FindChangedRanges(const std::vector<std::uint8_t>& before,
                                             const std::vector<std::uint8_t>& after, std::int32_t inserted) {
  std::vector<TChangedBytes> ranges;
  const auto size = static_cast<std::int32_t>(after.size());
  const auto old_size = static_cast<std::int32_t>(before.size());
  inserted = std::clamp(inserted, 0, size);
  if (inserted > 0) {
    TChangedBytes range;
    // This range keeps offset 0 and an empty `before`, since the inserted bytes have no
    // counterpart.
    range.after.assign(after.begin(), after.begin() + inserted);
    ranges.push_back(std::move(range));
  }
  // A byte past the end of either side counts as changed.
  const auto differs = [&](std::int32_t offset) {
    // With 16 bytes inserted, offset 20 is compared with original byte 4. The scan starts at
    // `inserted`, so this does not go negative.
    const std::int32_t old_offset = offset - inserted;
    return offset >= size || old_offset >= old_size ||
           after[static_cast<std::size_t>(offset)] != before[static_cast<std::size_t>(old_offset)];
  };
  // The longer side decides, so a tail that one side lacks is reported too. With 10 bytes before,
  // 8 after and nothing inserted, offsets 8 and 9 form a range or end one, and add bytes to
  // `before` alone.
  const std::int32_t end = std::max(size, old_size + inserted);
  for (std::int32_t at = inserted; at < end;) {
    if (!differs(at)) {
      ++at;
      continue;
    }
    TChangedBytes range;
    range.offset = at;
    for (; at < end && differs(at); ++at) {
      // The two sides are filled independently: past the end of one of them the range goes on
      // collecting from the other, so the vectors may differ in length.
      if (at - inserted < old_size) range.before.push_back(before[static_cast<std::size_t>(at - inserted)]);
      if (at < size) range.after.push_back(after[static_cast<std::size_t>(at)]);
    }
    ranges.push_back(std::move(range));
  }
  return ranges;
}

}  // namespace velkorn
