#pragma once
#include "platform/FbAttachment.h"

namespace fb {

class Transaction {
public:
    enum class Mode { ReadWrite, ReadOnly };
    explicit Transaction(Attachment& att, Mode mode = Mode::ReadWrite);
    ~Transaction();   // rolls back a transaction still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    bool active() const;
    // The convention of the data layer: commit if still active, then start.
    void restart();

    Attachment& attachment() const { return *att_; }
    Mode mode() const { return mode_; }
    void* handlePtr();   // isc_tr_handle*, for the layer's own use

private:
    Attachment* att_;
    Mode mode_;
    unsigned int handle_ = 0;
};

} // namespace fb
