#pragma once
// The one road to the host for everything that is not an element of the model: undo steps, the
// report window, zoom, the drawing scale, stories, the selection, pickers, saving and new
// projects, and the progress bar. Only detail::AcHostImpl talks to the host itself.

#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "core/Error.hpp"
#include "core/Randare.hpp"

namespace QV::AcBridge {

// A rectangle of the model plan in metres.
struct ModelRect {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    friend bool operator==(const ModelRect&, const ModelRect&) = default;
};

class IAcHost {
public:
    struct HostInfo {
        std::int32_t mainVersion = 0;
        std::int32_t buildNumber = 0;
        std::string hostText;
    };

    using UndoBody = std::function<Core::Status()>;

    // Whether the open project is a Teamwork project and whether its server can be reached.
    struct StareTeamwork {
        bool partajat = false;
        bool conectat = false;   // always false when partajat is false
        friend bool operator==(const StareTeamwork&, const StareTeamwork&) = default;
    };

    // The project-wide settings that must be reserved before they change in a shared project.
    enum class Lockable : std::uint8_t { LayerSettingsDialog = 0, ZoneCategories = 1, GeoLocation = 2, GraphicOverrides = 3 };

    virtual ~IAcHost() = default;

    virtual HostInfo hostInfo() const = 0;
    // Empty when the host cannot say where the add-on file is.
    virtual std::wstring addOnPath() const = 0;
    virtual bool mdidRegistered() const = 0;
    virtual bool isUntitled() const = 0;
    // One host undo step around `body`; a call made from inside a running body joins the outer
    // step. The body's own error reaches the caller unchanged.
    virtual Core::Status runUndoable(std::string_view undoName, const UndoBody& body) = 0;
    virtual void writeReport(std::uint16_t code, std::string_view text) = 0;
    virtual Core::Status zoomToModelRect(const ModelRect& rect) = 0;
    virtual double drawingScale() const = 0;
    virtual Core::Status setDrawingScale(double scale) = 0;
    virtual Core::Status renameStories(const std::vector<std::pair<std::int16_t, std::string>>& names) = 0;
    virtual Core::Status selectElements(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Result<std::wstring> browseForOutputFolder() = 0;
    virtual Core::Result<std::wstring> browseForInputFile(std::int32_t kind) = 0;
    virtual Core::Result<std::vector<AcGuid>> currentSelection() = 0;
    virtual Core::Status saveProjectAs(const std::wstring& path) = 0;
    virtual Core::Status newProject() = 0;
    virtual void startProgress(const std::string& title, std::int32_t maximum) = 0;
    virtual void stepProgress(std::int32_t value) = 0;
    virtual bool progressCancelled() const = 0;
    virtual void endProgress() = 0;
    // Every call asks the host afresh; none of them opens an undo step.
    virtual StareTeamwork teamworkState() const = 0;
    // A solo project needs no reservation and succeeds at once.
    virtual Core::Status reserveLockable(Lockable set) = 0;
    // Sends this user's changes first (when the server is reachable), then gives the set back.
    virtual Core::Status releaseLockable(Lockable set) = 0;

    // ---- palette forwarders, 3D framing and library-part parameters [palettes] ----
    // One parameter of a library part as the add-on reads it.
    struct ParametruPiesa {
        std::string nume;                  // up to 32 bytes, as the host keeps it
        std::int16_t index = 0;
        std::string descriere;
        std::string tip;                   // "integer", "length", "angle", "real", "string", "boolean",
                                           // "separator", "title" or "other"
        double valoare = 0;                // 0 for a string
        std::string text;                  // a string's value; empty otherwise
        bool numeric = true;               // false for a string
        friend bool operator==(const ParametruPiesa&, const ParametruPiesa&) = default;
    };

    // Mode 1 and 2: the host's two framing commands; otherwise a parallel fit of the 3D window.
    // Back to the window that was current, except for mode 3, which stays in the 3D window.
    virtual Core::Status frame3D(std::int32_t mode) = 0;
    // The add-on's windows; each forwards to the code that draws them and answers nothing.
    virtual void openPalette(std::string_view ruta) = 0;
    virtual void toggleToolbar() = 0;
    // State 2 → status 1, 3 → 2, any other non-zero state → 0; state 0 changes only the items.
    virtual void setToolbarStatus(std::uint8_t state, bool itemsEnabled) = 0;
    virtual void setToolbarMark(std::uint8_t mark) = 0;
    virtual void openSurfacePalette(std::string_view ruta) = 0;
    virtual void hideSurfacePalette() = 0;
    virtual void openParcelDialog() = 0;
    virtual void openExportDialog() = 0;
    virtual void openImportDialog() = 0;
    virtual Core::Result<std::vector<ParametruPiesa>> libPartParams(const std::string& name) = 0;
    virtual Core::Result<std::vector<ParametruPiesa>> objectDefaultParams() = 0;
    // ---- end [palettes] ----

    // ---- Stereo 70 grid, coordinate dimensions and official pen colours [grid] ----
    // A Stereo 70 grid: the rectangle's south-west corner in the model and in Stereo 70 (metres),
    // its size (> 0), the step between crosses (0: from the sheet scale) and whether each cross is
    // labelled with its coordinates.
    struct Caroiaj {
        double x = 0;
        double y = 0;
        double estOrig = 0;
        double nordOrig = 0;
        double latime = 0;
        double inaltime = 0;
        double pasM = 0;
        bool coord = true;
    };

    struct PunctModel {
        double x = 0;  // metres
        double y = 0;
        friend bool operator==(const PunctModel&, const PunctModel&) = default;
    };

    struct ValoareParametru {
        std::string nume;
        double valoare = 0;
        friend bool operator==(const ValoareParametru&, const ValoareParametru&) = default;
    };

    // What applyCoordDimDefaults handed to the host and what the object tool holds afterwards.
    struct VerificareCote {
        std::vector<ValoareParametru> scrise;
        std::vector<ValoareParametru> citite;
    };

    // Any value other than 0 and 1 removes.
    enum class CeCuloriOficiale : std::int32_t { Citeste = 0, Pune = 1, Scoate = 2 };

    struct CreionOficial {
        std::int16_t index = 0;
        std::uint8_t r = 0, g = 0, b = 0;
    };

    // The add-on's pen set and the plan view that shows it.
    struct CuloriOficiale {
        std::string numeSet;
        std::string numeVedere;
        std::vector<CreionOficial> creioane;
    };

    struct StareCuloriOficiale {
        bool setExista = false;
        std::int32_t indexSet = 0;          // 0 when there is no set
        std::int32_t creioaneAltfel = -1;   // -1: no set, or its pens cannot be read
        std::int32_t vederiCuNumele = 0;    // views that carry the view name
        bool vedereLegata = false;          // such views exist and all of them use the set
        bool vedereRamasa = false;          // after a removal, views carrying the name are still there
        bool setNou = false;                // this call created the set
        bool vedereNoua = false;            // this call created the view
        bool proiectPartajat = false;       // filled only when reading
        friend bool operator==(const StareCuloriOficiale&, const StareCuloriOficiale&) = default;
    };

    // Replaces every grid of the project by one grid object; answers its GUID text. Own undo step.
    virtual Core::Result<std::string> puneCaroiaj(const Caroiaj& cerere) = 0;
    // The step of a placed grid ("pasM", 0 for automatic); nothing when there is none.
    virtual std::optional<double> existingGridStep() = 0;
    virtual Core::Status applyCoordDimDefaults(double est, double nord, double z, VerificareCote* verificare) = 0;
    // The coordinate-dimension defaults from the project's live anchor and altitude.
    virtual Core::Status prepareCoordDimFromLiveAnchor() = 0;
    // The number text of the dimension placed in the middle of the plan window.
    virtual Core::Result<std::string> placeNumberedCota() = 0;
    virtual Core::Result<std::vector<std::string>> placeNumberedCotasAt(const std::vector<PunctModel>& puncte) = 0;
    // How many of the given dimensions were renumbered; 0 for anything that names none.
    virtual Core::Result<std::int32_t> renumberDuplicateCotas(const std::vector<std::string>& guidTexts) = 0;
    // Never fails.
    virtual Core::Status setCoordDimZ(double z) = 0;
    virtual Core::Result<StareCuloriOficiale> culoriOficiale(CeCuloriOficiale ce, const CuloriOficiale& cerere) = 0;
    // ---- end [grid] ----

    // ---- attribute sets, attribute look-up, menu commands and element edits [attrsets] ----
    // The Teamwork state of one lockable set of attributes. `stare`: 0 free, 1 held by this user,
    // 2 held by others (named in `cine`), 4 server unreachable or set not available, 5 not a
    // Teamwork project, 6 unknown key or status. 3 is never answered here.
    struct StareSet {
        std::string cheie;
        std::uint8_t stare = 6;
        std::vector<std::string> cine;
        friend bool operator==(const StareSet&, const StareSet&) = default;
    };

    // An attribute found by its GUID: its English kind name ("BuildingMaterial" …) and name.
    struct AtributGasit {
        bool gasit = false;
        std::string tip;
        std::string nume;
        friend bool operator==(const AtributGasit&, const AtributGasit&) = default;
    };

    // One command of the host's command table. `id` is the text id "%lu-0x%08lx-0x%08lx" of its
    // three-number key; `cale` is its menu path joined by " > ", empty when no menu holds it.
    struct ComandaMeniu {
        std::string id;
        std::string nume;
        std::string cale;
        std::string categorie;
        std::string descriere;
        bool activa = false;
        bool bifata = false;
        bool vizibila = false;
        friend bool operator==(const ComandaMeniu&, const ComandaMeniu&) = default;
    };

    // A mirror (`operatie` 0: about the axis from (x, y) to (x2, y2)) or a resize (any other
    // value: about the centre (x, y) by `raport`) of plan elements; coordinates in metres.
    struct CerereEditare {
        std::int32_t operatie = 0;
        std::vector<AcGuid> elemente;
        double x = 0;
        double y = 0;
        double x2 = 0;
        double y2 = 0;
        double raport = 1;
        bool copie = false;   // mirror a copy and keep the source elements
    };

    // One entry per requested element, in request order, then the group members the edit
    // brought along. A requested element that was not edited has an empty `guid`; `motiv` is
    // empty for an edited element, else the English reason.
    struct RezultatEditare {
        struct Element {
            std::string guid;
            std::string motiv;
            friend bool operator==(const Element&, const Element&) = default;
        };
        std::vector<Element> elemente;
    };

    // Never fails: every problem is a status code.
    virtual StareSet lockableStatus(std::string_view cheie) const = 0;
    // `cine` is emptied first and gets the holders' names on a conflict.
    virtual Core::Status rezervaSetAtribute(std::string_view cheie, std::vector<std::string>& cine) = 0;
    // Sends this user's changes first; `nereusite` is emptied first and gets the keys not released.
    virtual Core::Status elibereazaSeturiAtribute(const std::vector<std::string>& chei,
                                                  std::vector<std::string>& nereusite) = 0;
    // Takes the GUID in the host's field form, with or without braces, in either case.
    virtual AtributGasit attributeByGuid(std::string_view guid) const = 0;
    // Every command of the host's command table, in the table's order. Never fails.
    virtual std::vector<ComandaMeniu> listArchicadCommands() const = 0;
    // Accepted means only queued: the host runs the command later from its event loop.
    virtual Core::Status pornesteComandaArchicad(std::string_view id) = 0;
    // One undo step for the editable elements; the others are reported with their reason.
    virtual Core::Result<RezultatEditare> editeazaElemente(const CerereEditare& cerere) = 0;
    // ---- end [attrsets] ----

    // ---- utility networks and their refresh [network] ----
    // One utility network to place as an object of the add-on's network library part.
    struct Retea {
        struct Punct {
            double x = 0, y = 0;  // metres
        };
        std::vector<Punct> puncte;       // the route in order: 2 to 30 points
        bool aplicaOptiuni = false;      // false: the part's own style values and the tool's layer
        std::int32_t creionLinie = 0;    // used only when > 0
        bool intrerupta = false;
        std::int32_t literaCod = 0;      // 0 none, 1 "LEA", 2 "LES", 3 "G", 4 "T"
        bool arataStalpi = false;
        bool arataZona = false;
        std::string strat;               // wanted layer, may be empty
        bool propusa = false;            // picks the default layer
        double tensiune = 0;             // kV, used only when > 0
    };
    // Places the network in one undo step, writing the library part first when it is missing or
    // of an older script version; answers the new object's GUID text. Main thread only.
    virtual Core::Result<std::string> puneRetea(const Retea& retea) = 0;
    // ---- end [network] ----

    // ---- vehicle route objects, read-back and obstacle faces [route] ----
    // The object data of one vehicle route, as the route model computes it. Lengths in metres, in
    // the object's own frame unless said otherwise.
    struct TraseuObiect {
        // Polylines or polygons: points (x, y, state: 1 vertex, -1 closes a ring, 0 open end)
        // and the number of points of each in turn.
        struct Poligoane {
            std::vector<std::array<double, 3>> puncte;
            std::vector<std::int32_t> randuri;
        };
        // Reals stored row after row.
        struct Tabel {
            std::int32_t coloane = 0;
            std::vector<double> valori;
        };
        double x = 0, y = 0;   // placement point, model metres
        Poligoane caro, marj, urme;
        std::vector<std::int32_t> urmeC;
        Poligoane ctur, confl;
        std::vector<std::array<double, 2>> neat;
        Poligoane vp;
        std::vector<std::int32_t> vpC;
        Poligoane vl;
        std::vector<std::int32_t> vlC;
        Poligoane axb, sg;
        Tabel pct{3, {}}, rz{8, {}};
        std::vector<std::int32_t> rzV;
        Tabel vzC{4, {}}, pz{4, {}};
        Poligoane l3;
        std::vector<double> l3W;
        std::vector<std::int32_t> l3M;
        Tabel rt3{4, {}};
        std::vector<double> l3D;
        std::vector<std::int32_t> l3B;
        Tabel cy3{4, {}};
        std::vector<double> cy3W;
        std::vector<std::int32_t> cy3M, cy3B;
        Tabel ln3{4, {}};
        std::vector<double> ln3Y;
        std::vector<std::int32_t> ln3B, rt3B;
        Tabel pz2{4, {}}, pzZ{3, {}}, pz2Z{3, {}}, pzA{8, {}}, pzA2{8, {}}, fsV{3, {}}, fsT{4, {}};
        std::string scena3D;   // carried along for the route model; never written to the object
        std::int32_t nCorp = 1;
        double etX = 0, etY = 0;
        std::array<std::string, 3> et;
        std::int32_t etK = 0;
        std::array<std::string, 5> lg;
        std::vector<std::string> date;   // the route's edit data in pieces
        std::string guid;                // the route object to update; empty: place a new one
    };

    // A placed route read back.
    struct TraseuCitit {
        double x = 0, y = 0;
        double unghi = 0;   // radians, as the host stores it
        std::string date;
        std::vector<std::vector<std::array<double, 2>>> anvelopa;
        std::int32_t varfuriPoligoane = 0;
        std::vector<std::int32_t> vitezeViraje;
        std::vector<std::int32_t> vitezeCurbe;
        std::int32_t texte = 0;
    };

    // The faces of obstacle elements for the route's height checks (defined in AcHostRoute.hpp,
    // which brings the route model's surface set).
    struct FeteDeSus;

    // What the route self-test found.
    struct ProbaTablou {
        std::int32_t puncte = 0;
        std::int32_t puncteCitite = 0;
        std::int32_t varfuriPoligoane = 0;
        std::int32_t codForme = 0;
        double ms = 0;
        std::string guid;
        std::string rezumat;
    };

    // Whether the route layer exists (placing a route creates it otherwise).
    virtual bool existaStratulTraseelor() = 0;
    // Places a new route object, or updates the one `data.guid` names; answers its GUID text.
    virtual Core::Result<std::string> puneTraseu(const TraseuObiect& data) = 0;
    // Never fails: every host failure gives an empty list.
    virtual Core::Result<std::vector<std::string>> listeazaTrasee() = 0;
    virtual bool esteTraseu(const std::string& guid) = 0;
    virtual Core::Result<TraseuCitit> citesteTraseu(const std::string& guid) = 0;
    virtual Core::Result<FeteDeSus> feteDeSus(const std::vector<std::string>& guids) = 0;
    virtual Core::Result<std::int32_t> varfuriTraseu(const std::string& guid) = 0;
    // A debugging aid of the host side only: with script texts it rewrites the route part with
    // caller-given GDL, so it must never be reachable from commands or the assistant.
    virtual Core::Result<ProbaTablou> probaTablouTraseu(std::int32_t puncte, bool pastreaza, const std::string& script2D,
                                                         const std::string& script3D) = 0;
    // ---- end [route] ----

    // ---- 3D view and render operations [view3d] ----
    // One saved 3D view of the navigator; GUID and names in the host's own text forms.
    struct VedereSalvata {
        std::string guid;
        std::string nume;
        bool perspectiva = false;          // false: an axonometry
        std::string filtru;
        std::string suprascriere;
        std::string straturi;              // empty unless the view stores its layer combination
        std::string optiuni;
        friend bool operator==(const VedereSalvata&, const VedereSalvata&) = default;
    };

    struct ElementVizibil3D {
        std::string guid;                  // the host's GUID text
        std::string tip;
        std::vector<std::string> suprafete;
        bool suprafeteTrunchiate = false;  // more polygons than were examined
        friend bool operator==(const ElementVizibil3D&, const ElementVizibil3D&) = default;
    };

    struct Marime3D {
        std::int32_t latime = 0;
        std::int32_t inaltime = 0;
        friend bool operator==(const Marime3D&, const Marime3D&) = default;
    };

    struct CapturaLive {
        std::int32_t latime = 0;
        std::int32_t inaltime = 0;
        bool este3D = false;
        friend bool operator==(const CapturaLive&, const CapturaLive&) = default;
    };

    struct Regenerare {
        bool comutat = false;
        bool reconstruit = false;
        friend bool operator==(const Regenerare&, const Regenerare&) = default;
    };

    // A terrain mesh with its ridge setting from before a change.
    struct RidgesMesh {
        AcGuid guid;
        std::uint8_t valoare = 0;
        friend bool operator==(const RidgesMesh&, const RidgesMesh&) = default;
    };

    // The caller keeps `schimbate` and hands it back to restaureazaRidgesTeren.
    struct RezultatRidges {
        std::int32_t meshuri = 0;
        std::vector<RidgesMesh> schimbate;
        friend bool operator==(const RezultatRidges&, const RezultatRidges&) = default;
    };

    virtual Core::Result<Core::Randare::Camera> citesteVedere3D() = 0;
    virtual Core::Result<std::vector<ElementVizibil3D>> elementeVizibile3D() = 0;
    // Widens the 3D window to at least `latime` for the picture (keeping its aspect) and puts it
    // back afterwards; answers the size of the written image. The path is written as given.
    virtual Core::Result<Marime3D> salveazaFereastra3DPng(const std::wstring& path, std::int32_t latime) = 0;
    // Saves the current window as it is; with `doar3D`, nothing unless it is the 3D window.
    virtual Core::Result<CapturaLive> capturaLive3D(const std::wstring& path, bool jpeg, bool doar3D) = 0;
    virtual Core::Result<Marime3D> marimeaFerestrei3D() = 0;
    // Perspective cameras only; a parallel window is switched to perspective first.
    virtual Core::Status scrieCamera3D(const Core::Randare::Camera& camera) = 0;
    virtual Core::Status aduFereastra3D() = 0;
    virtual Core::Result<std::vector<VedereSalvata>> vederi3DSalvate() = 0;
    virtual Core::Status deschideVedereSalvata(std::string_view guidText) = 0;
    virtual Core::Result<Core::Randare::StareVedere> citesteStareaVederii() const = 0;
    virtual Core::Status puneFiltruRenovare(std::string_view guidText) = 0;
    virtual Core::Status puneSetStraturi(std::int32_t index) = 0;
    virtual Core::Status puneSuprascriere(std::string_view guidText) = 0;
    // Writes only when the mode changes.
    virtual Core::Status puneStructuraPartiala(std::int32_t mode) = 0;
    virtual Core::Status puneStil3D(std::string_view name) = 0;
    virtual Core::Status scrieSoare3D(const Core::Randare::Soare& soare) = 0;
    virtual Core::Result<Regenerare> regenereaza3D(bool reconstruieste, bool regenereaza) = 0;
    // Mode 1 asks for ridge value 2, any other mode for 1; changes only the meshes that differ.
    // Changes elements, so it runs inside an undo step of the caller.
    virtual Core::Result<RezultatRidges> puneRidgesTeren(std::int32_t mode) = 0;
    // Tries every record; the first failure is answered.
    virtual Core::Status restaureazaRidgesTeren(const std::vector<RidgesMesh>& meshes) = 0;
    virtual Core::Status proiectie3D(bool perspectiva) = 0;
    // ---- end [view3d] ----

protected:
    IAcHost() = default;
    IAcHost(const IAcHost&) = default;
    IAcHost& operator=(const IAcHost&) = default;
};

}  // namespace QV::AcBridge
