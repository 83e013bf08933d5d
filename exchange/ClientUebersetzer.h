#pragma once
// The exchange program's own text loader: one text group of N_FELDNAMEN from
// the main database of the exchange module, and the walk that puts the
// captions and hints of group 80000 on a window's controls. The lists it
// loads are the process-wide ones the message box reads.
#include "core/Uebersetzer.h"

#include <memory>

class QWidget;
class TClientDataModule;

namespace exchange {

class IClientUebersetzer {
public:
    virtual ~IClientUebersetzer() = default;
    virtual TResultarray ermittel_Liste(int sprache, int formular) = 0;
    virtual bool caption_setzen_rek(QWidget* ctrl, int formular) = 0;
};

class TUebersetzer : public IClientUebersetzer {
public:
    explicit TUebersetzer(TClientDataModule& dm) : dm_(dm) {}
    // A database error shows the loader's error box and gives an empty list.
    TResultarray ermittel_Liste(int sprache, int formular) override;
    // Texts of liste_uebersetzungen_80000 by Tag; callers ignore the result.
    bool caption_setzen_rek(QWidget* ctrl, int formular) override;

private:
    TClientDataModule& dm_;
};

extern std::unique_ptr<IClientUebersetzer> uebersetzer;

} // namespace exchange
