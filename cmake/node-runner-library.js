// The node runner's own source of random bytes (for /dev/random and getentropy, which names the
// temporaries that outputs are written into). The toolchain's asks for the global Web Crypto object,
// whose first use makes node load its crypto modules: several milliseconds of every run.
mergeInto(LibraryManager.library, {
  $getRandomDevice: function() {
    var fs = require('fs'), byte = new Uint8Array(1), fd;
    return function() {
      if (fd === undefined) fd = fs.openSync('/dev/urandom', 'r');
      fs.readSync(fd, byte, 0, 1, null);
      return byte[0];
    };
  },
});
