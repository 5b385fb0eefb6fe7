/*
 * Defines the global function pointers through which the program calls OpenGL and WGL extensions,
 * grouped by the extension that provides them. Each starts as null and has to be given the
 * driver's address before its first use, since a call through a null pointer would crash. Texture
 * code, for instance, calls glTexImage3DEXT and glActiveTextureARB directly, without testing them.
 */
#include "core/gl_ext.h"

namespace zarvo::gl {

// GL_ARB_multitexture
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
PFNGLMULTITEXCOORD3FARBPROC glMultiTexCoord3fARB = nullptr;
PFNGLMULTITEXCOORD4FARBPROC glMultiTexCoord4fARB = nullptr;
// Selects the unit that later texture binds, enables and texture matrix calls act on.
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
// A separate selector for client state: it decides which unit glTexCoordPointer and the texture
// coordinate array enable refer to, and glActiveTextureARB does not change it.
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;

// GL_ARB_multisample
PFNGLSAMPLECOVERAGEARBPROC glSampleCoverageARB = nullptr;

// GL_ARB_texture_compression
PFNGLCOMPRESSEDTEXIMAGE2DARBPROC glCompressedTexImage2DARB = nullptr;
PFNGLGETCOMPRESSEDTEXIMAGEARBPROC glGetCompressedTexImageARB = nullptr;

// GL_ARB_vertex_program
PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
// Environment parameters are shared by all programs of a target, while the local ones set by
// glProgramLocalParameter4fvARB belong to the program bound at the time.
PFNGLPROGRAMENVPARAMETER4FARBPROC glProgramEnvParameter4fARB = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYARBPROC glEnableVertexAttribArrayARB = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYARBPROC glDisableVertexAttribArrayARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FVARBPROC glProgramLocalParameter4fvARB = nullptr;
PFNGLVERTEXATTRIBPOINTERARBPROC glVertexAttribPointerARB = nullptr;
PFNGLGETPROGRAMENVPARAMETERFVARBPROC glGetProgramEnvParameterfvARB = nullptr;

// GL_ARB_vertex_buffer_object
PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
PFNGLISBUFFERARBPROC glIsBufferARB = nullptr;
PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
PFNGLGETBUFFERSUBDATAARBPROC glGetBufferSubDataARB = nullptr;
PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
// A mapped buffer has to be unmapped before it is drawn from, and the mapped pointer is invalid
// afterwards. A GL_FALSE result means the contents were lost and must be written again.
PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB = nullptr;
PFNGLGETBUFFERPOINTERVARBPROC glGetBufferPointervARB = nullptr;

// GL_EXT_texture3D
PFNGLTEXIMAGE3DEXTPROC glTexImage3DEXT = nullptr;
PFNGLTEXSUBIMAGE3DEXTPROC glTexSubImage3DEXT = nullptr;

// GL_NV_fragment_program
PFNGLBINDPROGRAMNVPROC glBindProgramNV = nullptr;
PFNGLEXECUTEPROGRAMNVPROC glExecuteProgramNV = nullptr;
PFNGLGENPROGRAMSNVPROC glGenProgramsNV = nullptr;
PFNGLAREPROGRAMSRESIDENTNVPROC glAreProgramsResidentNV = nullptr;
PFNGLREQUESTRESIDENTPROGRAMSNVPROC glRequestResidentProgramsNV = nullptr;
PFNGLLOADPROGRAMNVPROC glLoadProgramNV = nullptr;
PFNGLPROGRAMPARAMETER4FNVPROC glProgramParameter4fNV = nullptr;
PFNGLPROGRAMPARAMETER4FVNVPROC glProgramParameter4fvNV = nullptr;
PFNGLPROGRAMPARAMETERS4FVNVPROC glProgramParameters4fvNV = nullptr;
PFNGLVERTEXATTRIBPOINTERNVPROC glVertexAttribPointerNV = nullptr;
PFNGLTRACKMATRIXNVPROC glTrackMatrixNV = nullptr;
// Addresses a parameter by its name in the program text; the name's length is passed explicitly.
PFNGLPROGRAMNAMEDPARAMETER4FNVPROC glProgramNamedParameter4fNV = nullptr;
PFNGLPROGRAMNAMEDPARAMETER4FVNVPROC glProgramNamedParameter4fvNV = nullptr;

// WGL_ARB_extensions_string
Proc wglGetExtensionsStringARB = nullptr;

// WGL_ARB_pixel_format
Proc wglGetPixelFormatAttribivARB = nullptr;
// The WGL pointers share the type Proc although their functions take different arguments, so a
// caller has to convert each to its real signature.
Proc wglGetPixelFormatAttribfvARB = nullptr;
Proc wglChoosePixelFormatARB = nullptr;

// WGL_ARB_render_texture
Proc wglBindTexImageARB = nullptr;
Proc wglReleaseTexImageARB = nullptr;
Proc wglSetPbufferAttribARB = nullptr;

// WGL_ARB_pbuffer
Proc wglCreatePbufferARB = nullptr;
Proc wglGetPbufferDCARB = nullptr;
Proc wglReleasePbufferDCARB = nullptr;
// A pbuffer's device context is released with wglReleasePbufferDCARB before the pbuffer is
// destroyed.
Proc wglDestroyPbufferARB = nullptr;
Proc wglQueryPbufferARB = nullptr;

// The framebuffer object functions use core names without a suffix. The capability table has no
// row for them, so CapabilityTable::found cannot tell whether they are available.
PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers = nullptr;
PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus = nullptr;
PFNGLBLITFRAMEBUFFERPROC glBlitFramebuffer = nullptr;

}  // namespace zarvo::gl
