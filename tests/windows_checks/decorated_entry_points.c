// The runtime's entry points exported without a definition file: the stdcall names keep
// their decoration ("Initialize@8"), which the runtime cannot find. The checker must refuse it.
#define ENTRY(name, ...)                                    \
    __declspec(dllexport) int __stdcall name(__VA_ARGS__) { \
        return 0;                                           \
    }

ENTRY(Initialize, void* a, int b)
ENTRY(Free, void* a)
ENTRY(LoadObject, void* a, void* b, void* c, int d)
ENTRY(UnloadObject, void* a, void* b, int c)
ENTRY(GetInfos, int a)
ENTRY(GetRunObjectInfos, void* a, void* b)
ENTRY(GetDependencies, void)
ENTRY(GetRunObjectDataSize, void* a, void* b)
ENTRY(CreateRunObject, void* a, void* b, void* c)
ENTRY(DestroyRunObject, void* a, int b)
ENTRY(HandleRunObject, void* a)
ENTRY(PauseRunObject, void* a)
ENTRY(ContinueRunObject, void* a)
__declspec(dllexport) void DarkEdif_Invalid_Parameter(void) {}
