#pragma once
// IAcHost over the host's API. The only class besides the element store that calls the host.

#include "acbridge/common/IAcHost.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

class AcHostImpl final : public IAcHost {
public:
    explicit AcHostImpl(Host::Host& host);
    ~AcHostImpl() override = default;
    AcHostImpl(const AcHostImpl&) = delete;
    AcHostImpl& operator=(const AcHostImpl&) = delete;

    HostInfo hostInfo() const override;
    std::wstring addOnPath() const override;
    bool mdidRegistered() const override;
    bool isUntitled() const override;
    Core::Status runUndoable(std::string_view undoName, const UndoBody& body) override;
    void writeReport(std::uint16_t code, std::string_view text) override;
    Core::Status zoomToModelRect(const ModelRect& rect) override;
    double drawingScale() const override;
    Core::Status setDrawingScale(double scale) override;
    Core::Status renameStories(const std::vector<std::pair<std::int16_t, std::string>>& names) override;
    Core::Status selectElements(const std::vector<AcGuid>& guids) override;
    Core::Result<std::wstring> browseForOutputFolder() override;
    Core::Result<std::wstring> browseForInputFile(std::int32_t kind) override;
    Core::Result<std::vector<AcGuid>> currentSelection() override;
    Core::Status saveProjectAs(const std::wstring& path) override;
    Core::Status newProject() override;
    void startProgress(const std::string& title, std::int32_t maximum) override;
    void stepProgress(std::int32_t value) override;
    bool progressCancelled() const override;
    void endProgress() override;
    StareTeamwork teamworkState() const override;
    Core::Status reserveLockable(Lockable set) override;
    Core::Status releaseLockable(Lockable set) override;

    // ---- palette forwarders, 3D framing and library-part parameters [palettes] ----
    Core::Status frame3D(std::int32_t mode) override;
    void openPalette(std::string_view ruta) override;
    void toggleToolbar() override;
    void setToolbarStatus(std::uint8_t state, bool itemsEnabled) override;
    void setToolbarMark(std::uint8_t mark) override;
    void openSurfacePalette(std::string_view ruta) override;
    void hideSurfacePalette() override;
    void openParcelDialog() override;
    void openExportDialog() override;
    void openImportDialog() override;
    Core::Result<std::vector<ParametruPiesa>> libPartParams(const std::string& name) override;
    Core::Result<std::vector<ParametruPiesa>> objectDefaultParams() override;
    // ---- end [palettes] ----

    // ---- Stereo 70 grid, coordinate dimensions and official pen colours [grid] ----
    Core::Result<std::string> puneCaroiaj(const Caroiaj& cerere) override;
    std::optional<double> existingGridStep() override;
    Core::Status applyCoordDimDefaults(double est, double nord, double z, VerificareCote* verificare) override;
    Core::Status prepareCoordDimFromLiveAnchor() override;
    Core::Result<std::string> placeNumberedCota() override;
    Core::Result<std::vector<std::string>> placeNumberedCotasAt(const std::vector<PunctModel>& puncte) override;
    Core::Result<std::int32_t> renumberDuplicateCotas(const std::vector<std::string>& guidTexts) override;
    Core::Status setCoordDimZ(double z) override;
    Core::Result<StareCuloriOficiale> culoriOficiale(CeCuloriOficiale ce, const CuloriOficiale& cerere) override;
    // ---- end [grid] ----

    // ---- attribute sets, attribute look-up, menu commands and element edits [attrsets] ----
    StareSet lockableStatus(std::string_view cheie) const override;
    Core::Status rezervaSetAtribute(std::string_view cheie, std::vector<std::string>& cine) override;
    Core::Status elibereazaSeturiAtribute(const std::vector<std::string>& chei,
                                          std::vector<std::string>& nereusite) override;
    AtributGasit attributeByGuid(std::string_view guid) const override;
    std::vector<ComandaMeniu> listArchicadCommands() const override;
    Core::Status pornesteComandaArchicad(std::string_view id) override;
    Core::Result<RezultatEditare> editeazaElemente(const CerereEditare& cerere) override;
    // ---- end [attrsets] ----

    // ---- utility networks and their refresh [network] ----
    Core::Result<std::string> puneRetea(const Retea& retea) override;
    // The undo-step body of puneRetea; `guidText` receives the new object's GUID text.
    Core::Status puneReteaBody(const Retea& retea, std::string& guidText);
    // The layer of a network: the existing layer whose normalised name matches `strat`, else the
    // default layer of the network's stage, created when missing.
    Core::Result<std::int32_t> StratRetelei(const Retea& retea);
    // ---- end [network] ----

    // ---- vehicle route objects, read-back and obstacle faces [route] ----
    bool existaStratulTraseelor() override;
    Core::Result<std::string> puneTraseu(const TraseuObiect& data) override;
    Core::Result<std::vector<std::string>> listeazaTrasee() override;
    bool esteTraseu(const std::string& guid) override;
    Core::Result<TraseuCitit> citesteTraseu(const std::string& guid) override;
    Core::Result<FeteDeSus> feteDeSus(const std::vector<std::string>& guids) override;
    Core::Result<std::int32_t> varfuriTraseu(const std::string& guid) override;
    Core::Result<ProbaTablou> probaTablouTraseu(std::int32_t puncte, bool pastreaza, const std::string& script2D,
                                                const std::string& script3D) override;
    // The bodies of the placement and self-test undo steps.
    Core::Status puneTraseuBody(const TraseuObiect& data, std::string& guidOut);
    Core::Status probaTablouTraseuBody(const TraseuObiect& data, bool pastreaza, const std::string& script2D,
                                       const std::string& script3D, ProbaTablou& out);
    // ---- end [route] ----

    // ---- 3D view and render operations [view3d] ----
    Core::Result<Core::Randare::Camera> citesteVedere3D() override;
    Core::Result<std::vector<ElementVizibil3D>> elementeVizibile3D() override;
    Core::Result<Marime3D> salveazaFereastra3DPng(const std::wstring& path, std::int32_t latime) override;
    Core::Result<CapturaLive> capturaLive3D(const std::wstring& path, bool jpeg, bool doar3D) override;
    Core::Result<Marime3D> marimeaFerestrei3D() override;
    Core::Status scrieCamera3D(const Core::Randare::Camera& camera) override;
    Core::Status aduFereastra3D() override;
    Core::Result<std::vector<VedereSalvata>> vederi3DSalvate() override;
    Core::Status deschideVedereSalvata(std::string_view guidText) override;
    Core::Result<Core::Randare::StareVedere> citesteStareaVederii() const override;
    Core::Status puneFiltruRenovare(std::string_view guidText) override;
    Core::Status puneSetStraturi(std::int32_t index) override;
    Core::Status puneSuprascriere(std::string_view guidText) override;
    Core::Status puneStructuraPartiala(std::int32_t mode) override;
    Core::Status puneStil3D(std::string_view name) override;
    Core::Status scrieSoare3D(const Core::Randare::Soare& soare) override;
    Core::Result<Regenerare> regenereaza3D(bool reconstruieste, bool regenereaza) override;
    Core::Result<RezultatRidges> puneRidgesTeren(std::int32_t mode) override;
    Core::Status restaureazaRidgesTeren(const std::vector<RidgesMesh>& meshes) override;
    Core::Status proiectie3D(bool perspectiva) override;
    // ---- end [view3d] ----

    // The calling thread's undo depth: 1 while a runUndoable body runs on it, else 0.
    static int undoDepth();

private:
    Host::Host& host_;
    std::int32_t mainVersion_ = 0;
    std::int32_t buildNumber_ = 0;
    std::string hostText_;
    bool progressShown_ = false;
    // Members owned by the groups above, each under its own tag.

    // ---- palette forwarders, 3D framing and library-part parameters [palettes members] ----
    // ---- end [palettes members] ----

    // ---- Stereo 70 grid, coordinate dimensions and official pen colours [grid members] ----
    // ---- end [grid members] ----

    // ---- attribute sets, attribute look-up, menu commands and element edits [attrsets members] ----
    // ---- end [attrsets members] ----

    // ---- utility networks and their refresh [network members] ----
    // ---- end [network members] ----

    // ---- vehicle route objects, read-back and obstacle faces [route members] ----
    // ---- end [route members] ----

    // ---- 3D view and render operations [view3d members] ----
    // ---- end [view3d members] ----
};

}  // namespace QV::AcBridge::detail
