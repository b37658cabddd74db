// PSQZIO: saves a true-colour picture as a one-page PostScript program,
// placed on the process's page; reads nothing. Answers the page methods
// (7013 to 7173) and 7221, which places the picture to save at once.
#include "qzio/codec_rows.h"
#include "qzio/postscript_options.h"
#include "qzio/postscript_save.h"
#include "qzio/root_qzio.h"

namespace {

using namespace qz::codec;

uint32_t Qz__PSIdentify(const qzio::FormatCall&, QZIO_Header*) { return kNotThisFormat; }

// The class writes its own file (flag 2); the driver still hands it the
// stream of its atomic writer.
const qzio::FormatClass kPSClass = {
    .className = "PSQZIO", .classIdField = 7003, .capabilities = 10,
    .flags = kQzioFlagOwnFile, .extension = "ps",
    .identify = Qz__PSIdentify, .load = nullptr, .save = savePostScript,
    .option = qzio::answerPostScriptOption, .buildSaveOptions = qzio::buildPostScriptOptions,
    .stateSize = sizeof(qzio::PostScriptObject), .initState = qzio::initPostScriptObject,
    .freeState = qzio::freePostScriptObject};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitPSQZIOClass(Qz_GlobalData* global) { return qzio::RegisterFormatClass(&kPSClass, global); }
QZ_EXPORT void Qz_CleanupPSQZIOClass(void) { qzio::UnregisterFormatClass(&kPSClass); }
QZ_EXTERN_C_END
