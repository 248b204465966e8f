/*
 * Writes RDS groups to a file as fixed-size records and reads them back one at a time. A writer
 * comes only from create, which turns a failed open into null, so an existing writer holds an
 * opened file.
 */
#include "gps/TmcGroupLog.h"

#include "foundation/exception.h"
#include "foundation/filedriver/file_stream_writer.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"

namespace gpstmc {
namespace {

// Low byte first on any machine: the bytes 0x34 0x12 give 0x1234.
uint16_t wordAt(const unsigned char* bytes, int offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace

std::unique_ptr<TmcGroupLogWriter> TmcGroupLogWriter::create(const std::u16string& path) {
  auto file = std::make_unique<filedriver::FileStreamWriter>();
  try {
    file->open(path, filedriver::kModeWrite | filedriver::kModeCreate);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    logWarning(Logger::instance(), false, u"Cannot open the TMC log file (%ls).", path.c_str());
    return nullptr;
  }
  // make_unique cannot reach the private constructor.
  return std::unique_ptr<TmcGroupLogWriter>(new TmcGroupLogWriter(std::move(file)));
}

TmcGroupLogWriter::TmcGroupLogWriter(std::unique_ptr<filedriver::FileStreamWriter> file)
    : file_(std::move(file)) {}

// Defined here because unique_ptr needs the complete FileStreamWriter to delete it, and the header
// only declares that class.
TmcGroupLogWriter::~TmcGroupLogWriter() = default;

bool TmcGroupLogWriter::write(const RdsGroup& group) {
  uint32_t written = file_->writeU16(group.b) + file_->writeU16(group.c) + file_->writeU16(group.d) +
                     file_->writeU16(group.a) + file_->writeU8(0x0D) + file_->writeU8(0x0A);
  // The flush comes first so that it runs even after a short write.
  return file_->flush() && written == kTmcGroupRecordSize;
}

bool TmcGroupLogReader::next(RdsGroup& group) {
  unsigned char record[kTmcGroupRecordSize];
  // By the count moved: a zero word is a group like any other.
  if (file_.read(record, kTmcGroupRecordSize) != kTmcGroupRecordSize) return false;
  // The record's last two bytes are read but not compared.
  group = RdsGroup{wordAt(record, 0), wordAt(record, 2), wordAt(record, 4), wordAt(record, 6)};
  return true;
}

}  // namespace gpstmc
