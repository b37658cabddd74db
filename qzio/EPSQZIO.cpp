// EPSQZIO: the PostScript writer in encapsulated mode, for placing a
// true-colour picture in other documents; reads nothing. Shares PSQZIO's
// page, its methods and its options.
#include "qzio/codec_rows.h"
#include "qzio/postscript_options.h"
#include "qzio/postscript_save.h"
#include "qzio/root_qzio.h"

namespace {

using namespace qz::codec;

uint32_t Qz__EPSIdentify(const qzio::FormatCall&, QZIO_Header*) { return kNotThisFormat; }

const qzio::FormatClass kEPSClass = {
    .className = "EPSQZIO", .classIdField = 7004, .capabilities = 10,
    .flags = kQzioFlagOwnFile, .extension = "eps",
    .identify = Qz__EPSIdentify, .load = nullptr, .save = savePostScript,
    .option = qzio::answerPostScriptOption, .buildSaveOptions = qzio::buildPostScriptOptions,
    .stateSize = sizeof(qzio::PostScriptObject), .initState = qzio::initEncapsulatedObject,
    .freeState = qzio::freePostScriptObject};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitEPSQZIOClass(Qz_GlobalData* global) { return qzio::RegisterFormatClass(&kEPSClass, global); }
QZ_EXPORT void Qz_CleanupEPSQZIOClass(void) { qzio::UnregisterFormatClass(&kEPSClass); }
QZ_EXTERN_C_END
