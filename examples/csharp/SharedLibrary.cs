// Loads a shared library and looks up its exports by the exact bytes of
// their names, with the platform's own loader: LoadLibrary and GetProcAddress
// on Windows, dlopen and dlsym elsewhere. The names are passed as bytes, not
// strings, because the Windows DLL exports GBK names and the .so UTF-8 ones:
// no string marshalling picks the right encoding for both.
//
// Plain C# 5, so that Mono's mcs, the .NET Framework's csc and the .NET SDK
// all compile it.
using System;
using System.ComponentModel;
using System.Runtime.InteropServices;

namespace GridseekExample
{
    public sealed class SharedLibrary
    {
        public static bool IsWindows
        {
            get { return Environment.OSVersion.Platform == PlatformID.Win32NT; }
        }

        readonly IntPtr handle;

        public string Name { get; private set; }

        SharedLibrary(string name, IntPtr handle)
        {
            Name = name;
            this.handle = handle;
        }

        // name: a file name the loader searches for the usual way, or a path.
        // Throws DllNotFoundException with the loader's reason.
        public static SharedLibrary Load(string name)
        {
            IntPtr handle;
            string reason;
            if (IsWindows)
            {
                handle = Windows.LoadLibraryW(name);
                reason = handle == IntPtr.Zero ? new Win32Exception(Marshal.GetLastWin32Error()).Message : null;
            }
            else
            {
                // The first call of a P/Invoke function makes the runtime look
                // it up, which resets dlerror's message: the call before
                // dlopen makes sure the lookup of dlerror is done when it counts.
                Posix.LastError();
                handle = Posix.dlopen(name, Posix.RTLD_NOW);
                reason = handle == IntPtr.Zero ? Posix.LastError() ?? "dlopen failed" : null;
            }
            if (handle == IntPtr.Zero)
                throw new DllNotFoundException("cannot load " + name + ": " + reason);
            return new SharedLibrary(name, handle);
        }

        // nameBytes: the export's name as the library spells it, without the
        // terminating zero. Throws EntryPointNotFoundException.
        public IntPtr Export(byte[] nameBytes, string displayName)
        {
            var zeroTerminated = new byte[nameBytes.Length + 1];
            Array.Copy(nameBytes, zeroTerminated, nameBytes.Length);
            IntPtr address = IsWindows ? Windows.GetProcAddress(handle, zeroTerminated)
                                       : Posix.dlsym(handle, zeroTerminated);
            if (address == IntPtr.Zero)
                throw new EntryPointNotFoundException(Name + " has no export " + displayName);
            return address;
        }

        static class Windows
        {
            [DllImport("kernel32.dll", CharSet = CharSet.Unicode, ExactSpelling = true, SetLastError = true)]
            public static extern IntPtr LoadLibraryW(string fileName);

            [DllImport("kernel32.dll", ExactSpelling = true, SetLastError = true)]
            public static extern IntPtr GetProcAddress(IntPtr module, byte[] procName);
        }

        static class Posix
        {
            public const int RTLD_NOW = 2;

            // libdl.so.2: glibc's name for the dl functions (since glibc 2.34
            // they live in libc.so.6, and libdl.so.2 still provides them).
            [DllImport("libdl.so.2")]
            public static extern IntPtr dlopen(string fileName, int flags);

            [DllImport("libdl.so.2")]
            public static extern IntPtr dlsym(IntPtr handle, byte[] symbol);

            [DllImport("libdl.so.2")]
            static extern IntPtr dlerror();

            // The message of the last dl call that failed since the last
            // call of this, or null.
            public static string LastError()
            {
                IntPtr message = dlerror();
                return message == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(message);
            }
        }
    }
}
